import { describe, expect, it } from 'vitest';
import {
  generateModels,
  modelSamples,
  modelTargets,
  requestTypeName,
  responseSample,
  responseTypeName,
  type GenerateModelsInput,
} from './generateModels';

describe('type names', () => {
  it.each([
    ['Get user #1', 'Getuser1Request', 'Getuser1Response'],
    ['', 'RequestBody', 'ResponseBody'],
    ['  ###  ', 'RequestBody', 'ResponseBody'],
    ['Créer compte', 'CrercompteRequest', 'CrercompteResponse'],
  ])('%j gives %s and %s', (name, req, res) => {
    expect(requestTypeName({ name })).toBe(req);
    expect(responseTypeName({ name })).toBe(res);
  });
});

describe('samples', () => {
  const base = { requestTypeName: 'Q', responseTypeName: 'R' };
  const json = (body: string) => ({ bodyType: 'json' as const, body });

  it.each([
    ['{"status":true,"data":{"id":1}}', '{"id":1}'],
    ['{"status":true,"data":null}', 'null'],
    ['[{"data":1}]', '[{"data":1}]'],
    ['{"id":2}', '{"id":2}'],
    ['null', null],
    ['not json', null],
    ['', null],
  ])('response %s gives the sample %s', (body, sample) => {
    expect(responseSample({ body })).toBe(sample);
  });

  it('reads a request body with comments and trailing commas, not the text null or a form', () => {
    expect(modelSamples({ ...base, source: 'request', request: json('{ "a": 1, // c\n }'), response: null })).toEqual([
      { name: 'Q', sample: '{"a":1}' },
    ]);
    expect(modelSamples({ ...base, source: 'request', request: json('null'), response: null })).toEqual([]);
    expect(
      modelSamples({
        ...base,
        source: 'request',
        request: { bodyType: 'form_urlencoded', body: '{"a":1}' },
        response: null,
      }),
    ).toEqual([]);
  });

  it('takes the request sample first and only the sources asked for', () => {
    const input = { ...base, request: json('{"a":1}'), response: { body: '{"b":2}' } };
    expect(modelSamples({ ...input, source: 'both' }).map((s) => s.name)).toEqual(['Q', 'R']);
    expect(modelSamples({ ...input, source: 'response' }).map((s) => s.name)).toEqual(['R']);
  });
});

describe('generateModels', () => {
  const input = (patch: Partial<GenerateModelsInput>): GenerateModelsInput => ({
    lang: 'typescript',
    source: 'both',
    request: { bodyType: 'json', body: '{"name":"a","count":1}' },
    response: { body: '{"status":true,"data":{"id":7,"tags":["x"]}}' },
    requestTypeName: 'CreateItemRequest',
    responseTypeName: 'CreateItemResponse',
    ...patch,
  });

  it.each([
    ['request', '// Add a valid JSON request body to generate a model.'],
    ['response', '// Send the request or select an example to capture a JSON response.'],
    ['both', '// Provide JSON in the request body and/or response to generate models.'],
  ] as const)('gives the hint for %s without a sample', async (source, hint) => {
    expect(await generateModels(input({ source, request: { bodyType: 'none', body: '' }, response: null }))).toBe(hint);
  });

  it('declares both types in one output, from the data member of the response', async () => {
    const text = await generateModels(input({}));
    expect(text).toContain('export interface CreateItemRequest');
    expect(text).toContain('export interface CreateItemResponse');
    expect(text).toMatch(/id:\s+number/);
    expect(text).not.toMatch(/status:/);
    // Declarations only: no converter code.
    expect(text).not.toContain('Convert');
  });

  it.each(modelTargets.map((t) => t.id))('generates for %s', async (lang) => {
    const text = await generateModels(input({ lang, source: 'response' }));
    // Top-level types carry the given name in every target.
    expect(text).toMatch(/CreateItemResponse/i);
  });
});
