// Type declarations from the JSON of the request body and the response. The generator is large,
// so it is loaded by `import()` into a chunk of its own the first time a model is generated.

import { parseRelaxedJson, type RequestModel, type StoredResponseInfo } from '../../model';

export const modelTargets = [
  { id: 'typescript', label: 'TypeScript', editorLanguage: 'typescript' },
  { id: 'python', label: 'Python', editorLanguage: 'python' },
  { id: 'go', label: 'Go', editorLanguage: 'go' },
  { id: 'swift', label: 'Swift', editorLanguage: 'swift' },
  { id: 'kotlin', label: 'Kotlin', editorLanguage: 'kotlin' },
  { id: 'java', label: 'Java', editorLanguage: 'java' },
  { id: 'csharp', label: 'C#', editorLanguage: 'csharp' },
  { id: 'dart', label: 'Dart', editorLanguage: 'dart' },
  { id: 'rust', label: 'Rust', editorLanguage: 'rust' },
  { id: 'ruby', label: 'Ruby', editorLanguage: 'ruby' },
  { id: 'php', label: 'PHP', editorLanguage: 'php' },
  { id: 'schema', label: 'JSON Schema', editorLanguage: 'json' },
] as const;

export type ModelTarget = (typeof modelTargets)[number]['id'];
export type ModelSource = 'request' | 'response' | 'both';

export interface ModelSample {
  name: string;
  sample: string;
}

function typeName(name: string | undefined, suffix: string, fallback: string): string {
  const word = (name ?? '').trim().replace(/[^A-Za-z0-9]+/g, '');
  return word === '' ? fallback : word + suffix;
}

export function requestTypeName(request: Pick<RequestModel, 'name'>): string {
  return typeName(request.name, 'Request', 'RequestBody');
}

export function responseTypeName(request: Pick<RequestModel, 'name'>): string {
  return typeName(request.name, 'Response', 'ResponseBody');
}

/** The compact JSON of the request body, when it is JSON and not null. */
export function requestSample(request: Pick<RequestModel, 'bodyType' | 'body'>): string | null {
  if (request.bodyType !== 'json') return null;
  const value = parseRelaxedJson(request.body);
  return value === undefined || value === null ? null : JSON.stringify(value);
}

/** The compact JSON of the response body; an object's `data` member stands for the whole. */
export function responseSample(response: Pick<StoredResponseInfo, 'body'> | null | undefined): string | null {
  if (!response) return null;
  const value = parseRelaxedJson(response.body);
  if (value === undefined || value === null) return null;
  if (typeof value === 'object' && !Array.isArray(value) && Object.prototype.hasOwnProperty.call(value, 'data')) {
    return JSON.stringify((value as Record<string, unknown>).data);
  }
  return JSON.stringify(value);
}

const hints: Record<ModelSource, string> = {
  request: '// Add a valid JSON request body to generate a model.',
  response: '// Send the request or select an example to capture a JSON response.',
  both: '// Provide JSON in the request body and/or response to generate models.',
};

type Generator = typeof import('quicktype-core');
let generator: Promise<Generator> | null = null;

/** The generator module, loaded once; a failed load is retried on the next call. */
export function loadModelGenerator(): Promise<Generator> {
  generator ??= import('quicktype-core').catch((e: unknown) => {
    generator = null;
    throw e;
  });
  return generator;
}

export interface GenerateModelsInput {
  lang: ModelTarget;
  source: ModelSource;
  request: Pick<RequestModel, 'bodyType' | 'body'>;
  response: Pick<StoredResponseInfo, 'body'> | null | undefined;
  requestTypeName: string;
  responseTypeName: string;
}

export function modelSamples(input: Omit<GenerateModelsInput, 'lang'>): ModelSample[] {
  const samples: ModelSample[] = [];
  if (input.source !== 'response') {
    const sample = requestSample(input.request);
    if (sample !== null) samples.push({ name: input.requestTypeName, sample });
  }
  if (input.source !== 'request') {
    const sample = responseSample(input.response);
    if (sample !== null) samples.push({ name: input.responseTypeName, sample });
  }
  return samples;
}

export async function generateModels(input: GenerateModelsInput): Promise<string> {
  const samples = modelSamples(input);
  if (samples.length === 0) return hints[input.source];
  const { InputData, jsonInputForTargetLanguage, quicktype } = await loadModelGenerator();
  const jsonInput = jsonInputForTargetLanguage(input.lang);
  for (const s of samples) await jsonInput.addSource({ name: s.name, samples: [s.sample] });
  const inputData = new InputData();
  inputData.addInput(jsonInput);
  const result = await quicktype({
    inputData,
    lang: input.lang,
    rendererOptions: { 'just-types': 'true', 'prefer-unions': 'true', 'nice-property-names': 'true' },
  });
  return result.lines.join('\n');
}
