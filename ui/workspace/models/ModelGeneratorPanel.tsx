import { useEffect, useRef, useState } from 'react';
import buildSettings from 'virtual:kelu-build-config';
import { openExternalUrl } from '../../base/common/openExternalUrl';
import { CodeEditor } from '../editor/CodeEditor';
import type { RequestModel, StoredResponseInfo } from '../../model';
import { CopyButton } from '../snippets/CodeSnippetPanel';
import {
  generateModels,
  modelTargets,
  requestTypeName,
  responseTypeName,
  type ModelSource,
  type ModelTarget,
} from './generateModels';
import '../snippets/snippets.css';

/** The generator's public web application, linked from the explanation. */
export const modelGeneratorSite = { name: 'quicktype', url: buildSettings.modelGeneratorUrl };

const sources: { id: ModelSource; label: string }[] = [
  { id: 'request', label: 'Request' },
  { id: 'response', label: 'Response' },
  { id: 'both', label: 'Both' },
];

export function ModelGeneratorPanel({
  request,
  response,
  isActive = true,
}: {
  request: RequestModel | undefined;
  response: StoredResponseInfo | null | undefined;
  isActive?: boolean;
}) {
  const [target, setTarget] = useState<ModelTarget>('typescript');
  const [source, setSource] = useState<ModelSource>('both');
  const [requestName, setRequestName] = useState(() => (request ? requestTypeName(request) : 'RequestBody'));
  const [responseName, setResponseName] = useState(() => (request ? responseTypeName(request) : 'ResponseBody'));
  const [output, setOutput] = useState('// Generating models…');
  const [generating, setGenerating] = useState(false);
  const run = useRef(0);

  // A new request or a renamed one starts from its default type names.
  const nameKey = `${request?.id ?? ''}\u0000${request?.name ?? ''}`;
  const lastNameKey = useRef(nameKey);
  useEffect(() => {
    if (lastNameKey.current === nameKey) return;
    lastNameKey.current = nameKey;
    setRequestName(request ? requestTypeName(request) : 'RequestBody');
    setResponseName(request ? responseTypeName(request) : 'ResponseBody');
  }, [nameKey, request]);

  const bodyType = request?.bodyType ?? 'none';
  const body = request?.body ?? '';
  const responseBody = response?.body;
  const responseStatus = response?.status;

  useEffect(() => {
    if (!isActive) return;
    const mine = ++run.current;
    setGenerating(true);
    generateModels({
      lang: target,
      source,
      request: { bodyType, body },
      response: responseBody === undefined ? null : { body: responseBody },
      requestTypeName: requestName.trim() || 'RequestBody',
      responseTypeName: responseName.trim() || 'ResponseBody',
    })
      .then(
        (text) => {
          if (mine === run.current) setOutput(text);
        },
        (e: unknown) => {
          if (mine !== run.current) return;
          const message = e instanceof Error && e.message ? e.message : 'Generation failed';
          setOutput(`// ${message}`);
        },
      )
      .finally(() => {
        if (mine === run.current) setGenerating(false);
      });
  }, [isActive, target, source, bodyType, body, responseBody, responseStatus, requestName, responseName]);

  const requestEnabled = bodyType === 'json' && body.trim() !== '';
  const responseEnabled = (responseBody ?? '').trim() !== '';
  const editorLanguage = modelTargets.find((t) => t.id === target)?.editorLanguage ?? 'typescript';

  return (
    <div className="pm-snippet pm-models" data-testid="model-generator-panel">
      <div className="pm-snippet__head">
        <p className="pm-snippet__note">
          Generate type-safe models from JSON in the request body and response — similar to{' '}
          <a
            href={modelGeneratorSite.url}
            target="_blank"
            rel="noreferrer noopener"
            onClick={(e) => {
              e.preventDefault();
              void openExternalUrl(modelGeneratorSite.url);
            }}
          >
            {modelGeneratorSite.name}
          </a>
          .
        </p>
        <CopyButton text={output} disabled={generating} />
      </div>
      <div className="pm-models__row">
        <div>
          <div className="pm-models__caption">Source</div>
          <div className="pm-snippet__choices" role="group" aria-label="Source">
            {sources.map((s) => (
              <button
                type="button"
                key={s.id}
                aria-pressed={s.id === source}
                disabled={(s.id === 'request' && !requestEnabled) || (s.id === 'response' && !responseEnabled)}
                className={`pm-snippet__choice${s.id === source ? ' is-on' : ''}`}
                onClick={() => setSource(s.id)}
              >
                {s.label}
              </button>
            ))}
          </div>
        </div>
        {source !== 'response' ? (
          <label className="pm-models__field">
            <span>Request type</span>
            <input className="pm-input" value={requestName} onChange={(e) => setRequestName(e.target.value)} />
          </label>
        ) : null}
        {source !== 'request' ? (
          <label className="pm-models__field">
            <span>Response type</span>
            <input className="pm-input" value={responseName} onChange={(e) => setResponseName(e.target.value)} />
          </label>
        ) : null}
      </div>
      <div className="pm-snippet__choices" role="group" aria-label="Target">
        {modelTargets.map((t) => (
          <button
            type="button"
            key={t.id}
            aria-pressed={t.id === target}
            className={`pm-snippet__choice${t.id === target ? ' is-on' : ''}`}
            onClick={() => setTarget(t.id)}
          >
            {t.label}
          </button>
        ))}
      </div>
      <div className="pm-snippet__code pm-models__output">
        <CodeEditor
          value={output}
          language={editorLanguage}
          height={280}
          options={{ readOnly: true, ariaLabel: 'Generated models' }}
        />
        {generating ? <div className="pm-models__busy">Generating…</div> : null}
      </div>
    </div>
  );
}
