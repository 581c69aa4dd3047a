// The response pane of a request tab: the hint before any send, the running send with its timer,
// and the response in five views, a cancelled send, or the error card of a send that failed
// before any response. On example tabs the body and status are editable.
import { Loader2 } from 'lucide-react';
import { useEffect, useMemo, useRef, useState } from 'react';
import { CodeEditor } from '../editor/CodeEditor';
import { clearEditorSelection } from '../editor/clearEditorSelection';
import type { RequestModel, StoredResponseInfo } from '../../model';
import type { StoredFailedRequest } from './displayEntry';
import { formatResponseBody } from './formatResponseBody';
import { largeBodyOf, type LargeBody } from './largeBody';
import { LargeTextView } from './LargeTextView';
import type { ResponsePlacement } from './placement';
import { buildPreviewDocument, PREVIEW_SANDBOX } from './previewDocument';
import { RequestErrorPanel } from './RequestErrorPanel';
import { ResponseMeta } from './ResponseMeta';
import { StatusCodeEditor } from './StatusCodeEditor';
import { lazyPart } from '../../base/common/lazyPart';
import './response.css';

const ModelGeneratorPanel = lazyPart(() => import('../models/ModelGeneratorPanel').then((m) => m.ModelGeneratorPanel));

export type ResponseView = 'body' | 'preview' | 'headers' | 'raw' | 'model';

export type ResponseViewerProps = {
  request?: RequestModel;
  response?: StoredResponseInfo | null;
  errorMessage?: string | null;
  failedRequest?: StoredFailedRequest | null;
  cancelled?: boolean;
  isSending?: boolean;
  theme?: 'light' | 'dark';
  placement?: ResponsePlacement;
  onModelTabActiveChange?: (active: boolean) => void;
  canSaveAsExample?: boolean;
  isSavingExample?: boolean;
  onSaveAsExample?: () => void;
  isExample?: boolean;
  onExampleResponseChange?: (patch: Partial<StoredResponseInfo>) => void;
  isLoadingExample?: boolean;
  exampleContentKey?: string | number;
};

/**
 * Texts beyond this size, or with a line beyond LONG_LINE, skip the code editor for the light
 * view: the editor lays out whole lines and would hold the window on them.
 */
export const LARGE_TEXT = 256 * 1024;
const LONG_LINE = 10_000;

export function needsLargeTextView(text: string): boolean {
  if (text.length > LARGE_TEXT) return true;
  let start = 0;
  while (start < text.length) {
    const lf = text.indexOf('\n', start);
    const end = lf < 0 ? text.length : lf;
    if (end - start > LONG_LINE) return true;
    start = end + 1;
  }
  return false;
}

type ShownText = { text: string; language: string; editorKey: string };

/** What a view hands to the kept editor below the area instead of an editor of its own. */
class EditorSlot {
  constructor(readonly text: ShownText) {}
}

function useSendTimer(active: boolean): number {
  const [elapsed, setElapsed] = useState(0);
  useEffect(() => {
    if (!active) {
      setElapsed(0);
      return;
    }
    const started = performance.now();
    setElapsed(0);
    const timer = setInterval(() => setElapsed(performance.now() - started), 100);
    return () => clearInterval(timer);
  }, [active]);
  return active ? elapsed : 0;
}

function BodyText({
  text,
  language,
  editable,
  onChange,
  editorKey,
}: {
  text: string | LargeBody;
  language: string;
  editable: boolean;
  onChange?: (value: string) => void;
  editorKey: string;
}) {
  if (typeof text !== 'string') {
    if (!editable) return <LargeTextView pieces={text.pieces} />;
    text = text.text();
  }
  if (!editable && needsLargeTextView(text)) return <LargeTextView text={text} />;
  return (
    <div className="pm-response__editor" data-testid="response-body-editor">
      <CodeEditor
        key={editorKey}
        value={text}
        language={language}
        height="100%"
        options={{ readOnly: !editable, ariaLabel: 'Response body' }}
        onChange={editable ? onChange : undefined}
      />
    </div>
  );
}

export function ResponseViewer({
  request,
  response,
  errorMessage,
  failedRequest,
  cancelled = false,
  isSending = false,
  theme = 'dark',
  placement = 'bottom',
  onModelTabActiveChange,
  canSaveAsExample = false,
  isSavingExample = false,
  onSaveAsExample,
  isExample = false,
  onExampleResponseChange,
  isLoadingExample = false,
  exampleContentKey,
}: ResponseViewerProps) {
  const [view, setView] = useState<ResponseView>('body');
  const side = placement === 'right';
  const editable = isExample && onExampleResponseChange !== undefined;
  const hasResponse = response !== null && response !== undefined;
  const hasError = errorMessage !== null && errorMessage !== undefined;

  const modelCallback = useRef(onModelTabActiveChange);
  modelCallback.current = onModelTabActiveChange;
  useEffect(() => {
    modelCallback.current?.(view === 'model');
    if (view === 'model') clearEditorSelection();
  }, [view]);

  const elapsed = useSendTimer(isSending && !hasResponse);
  const keptEditor = useRef<ShownText | null>(null);

  const empty = !hasResponse && !hasError && !isSending && !cancelled && !isLoadingExample;
  const loading = !hasResponse && (isSending || isLoadingExample);
  const filled = !empty && !loading;

  // A body of many megabytes is past what the viewer formats: it is shown as it came, from its pieces.
  const large = largeBodyOf(response);
  const formatted = useMemo(
    () => (hasResponse && !editable && !large ? formatResponseBody(response.body, response.contentType) : undefined),
    [hasResponse, editable, response, large],
  );

  const bodyView = () => {
    if (editable && hasResponse) {
      const language = response.contentType.toLowerCase().includes('json') ? 'json' : 'plaintext';
      return (
        <BodyText
          text={response.body}
          language={language}
          editable
          editorKey={`${language}:${String(exampleContentKey ?? '')}`}
          onChange={(body) => onExampleResponseChange?.({ body })}
        />
      );
    }
    if (large) return <LargeTextView pieces={large.pieces} />;
    const text = formatted && formatted.text !== '' ? formatted.text : 'Empty response body.';
    const language = formatted?.isJson ? 'json' : 'plaintext';
    return readOnlyText(text, language, language);
  };

  // The read-only editor of the body and Raw views sits in a slot of its own below, kept (hidden)
  // while the next send runs, so the next response reuses it instead of building a new editor.
  const readOnlyText = (text: string, language: string, editorKey: string) => {
    if (needsLargeTextView(text)) return <LargeTextView text={text} />;
    return new EditorSlot({ text, language, editorKey });
  };

  const renderArea = () => {
    if (view === 'model') {
      return <ModelGeneratorPanel key={request?.id ?? 'none'} request={request} response={response} isActive />;
    }
    if (empty) {
      return (
        <div className="pm-response__empty" data-testid="response-empty">
          <span className="pm-response__empty-arrow" aria-hidden="true">
            ↗
          </span>
          <p>
            Click <span className="pm-response__accent">Send</span> to get a response.
          </p>
        </div>
      );
    }
    if (!hasResponse && isLoadingExample) {
      return (
        <div className="pm-response__loading">
          <Loader2 className="pm-response__spinner" size={22} aria-hidden="true" />
          <span>Loading</span>
        </div>
      );
    }
    if (!hasResponse && isSending) {
      return (
        <div className="pm-response__loading" data-testid="response-loading">
          <Loader2 className="pm-response__spinner" size={22} aria-hidden="true" />
          <span>{`Loading ${(elapsed / 1000).toFixed(1)}s`}</span>
        </div>
      );
    }
    if (!hasResponse && cancelled) {
      return (
        <div className="pm-response__cancelled" data-testid="response-cancelled">
          <span className="pm-response__cancelled-icon" aria-hidden="true">
            ⊘
          </span>
          <strong>Request cancelled</strong>
          <p>The request was stopped before a response was received.</p>
        </div>
      );
    }
    if (!hasResponse && hasError && failedRequest) {
      return <RequestErrorPanel message={errorMessage} failedRequest={failedRequest} compact={side} />;
    }
    if (view === 'preview' && hasResponse) {
      return (
        <div className="pm-response__preview">
          <div className="pm-response__preview-strip">
            <span className="pm-response__dot pm-response__dot--red" />
            <span className="pm-response__dot pm-response__dot--yellow" />
            <span className="pm-response__dot pm-response__dot--green" />
            <span>Live Preview</span>
          </div>
          <iframe
            className="pm-response__preview-frame"
            title="Response Preview"
            sandbox={PREVIEW_SANDBOX}
            srcDoc={buildPreviewDocument(response.body, theme)}
          />
        </div>
      );
    }
    if (view === 'headers' && hasResponse) {
      return (
        <div className="pm-response__headers" data-testid="response-headers">
          {Object.entries(response.headers).map(([name, value]) => (
            <div key={name} className="pm-response__header-row">
              <span className="pm-response__header-name">{name}</span>
              <span className="pm-response__header-value">{value}</span>
            </div>
          ))}
        </div>
      );
    }
    if (view === 'raw' && filled && !editable) {
      return large ? <LargeTextView pieces={large.pieces} /> : readOnlyText(response?.body ?? '', 'plaintext', 'raw:');
    }
    if (view === 'raw' && filled) {
      return (
        <BodyText
          text={large ?? response?.body ?? ''}
          language="plaintext"
          editable={editable && hasResponse}
          editorKey={`raw:${String(exampleContentKey ?? '')}`}
          onChange={(body) => onExampleResponseChange?.({ body })}
        />
      );
    }
    if (filled) return bodyView();
    return null;
  };

  const shown = renderArea();
  const editorSlot = shown instanceof EditorSlot ? shown.text : null;
  const area = shown instanceof EditorSlot ? null : shown;
  if (editorSlot) keptEditor.current = editorSlot;
  const keptText = keptEditor.current;

  const tabs: { id: ResponseView; label: string }[] = hasResponse
    ? [
        { id: 'body', label: 'Response' },
        { id: 'preview', label: 'Preview' },
        { id: 'headers', label: `Headers (${Object.keys(response.headers).length})` },
        { id: 'raw', label: 'Raw' },
        { id: 'model', label: 'Model' },
      ]
    : [];

  return (
    <section
      className={`pm-response${side ? ' pm-response--side' : ''}`}
      data-testid="response-viewer"
      aria-label="Response"
    >
      <div className="pm-response__bar">
        {hasResponse ? (
          <div className={`pm-response__tabs${side ? ' pm-response__tabs--equal' : ''}`} role="tablist">
            {tabs.map((t) => (
              <button
                key={t.id}
                type="button"
                role="tab"
                aria-selected={view === t.id}
                className={`pm-response__tab${view === t.id ? ' pm-response__tab--active' : ''}`}
                onClick={() => setView(t.id)}
              >
                {t.label}
              </button>
            ))}
          </div>
        ) : (
          <h2 className="pm-response__title">Response</h2>
        )}
        <div className="pm-response__bar-end">
          {hasResponse && !editable ? (
            <ResponseMeta
              status={response.status}
              statusText={response.statusText}
              timeMs={response.timeMs}
              sizeBytes={response.sizeBytes}
              compact={side}
            />
          ) : null}
          {!hasResponse && cancelled ? (
            <span className="pm-response__badge pm-response__badge--grey">Cancelled</span>
          ) : null}
          {!hasResponse && hasError && !cancelled ? (
            <span className="pm-response__badge pm-response__badge--rose">Error</span>
          ) : null}
          {canSaveAsExample && hasResponse && onSaveAsExample ? (
            <button
              type="button"
              className="pm-btn pm-btn--ghost pm-response__save-example"
              onClick={onSaveAsExample}
              disabled={isSavingExample}
              aria-busy={isSavingExample}
            >
              {side ? 'Example' : 'Save as Example'}
            </button>
          ) : null}
        </div>
      </div>
      {editable && hasResponse ? (
        <StatusCodeEditor
          status={response.status}
          statusText={response.statusText}
          onChange={(patch) => onExampleResponseChange?.(patch)}
        />
      ) : null}
      <div className="pm-response__area">
        {area}
        {keptText ? (
          <div className="pm-response__editor" data-testid="response-body-editor" hidden={editorSlot === null}>
            <CodeEditor
              key={keptText.editorKey}
              value={keptText.text}
              language={keptText.language}
              height="100%"
              options={{ readOnly: true, ariaLabel: 'Response body' }}
            />
          </div>
        ) : null}
      </div>
    </section>
  );
}
