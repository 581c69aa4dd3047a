import * as DropdownMenu from '@radix-ui/react-dropdown-menu';
import { ChevronDown, Save, Send } from 'lucide-react';
import { memo } from 'react';
import { httpMethods, isHttpMethod, methodClassName, syncParamsFromUrl, type RequestModel } from '../../model';
import { VariableInput } from '../environments/VariableInput';
import './editor.css';

export interface UrlBarProps {
  request: RequestModel;
  isSending: boolean;
  isSaving: boolean;
  dirty: boolean;
  isExample: boolean;
  urlHistoryKey?: string;
  onChange: (patch: Partial<RequestModel>) => void;
  onSend: () => void;
  onCancel?: () => void;
  onSave: () => void;
}

function UrlBarView({
  request,
  isSending,
  isSaving,
  dirty,
  isExample,
  urlHistoryKey,
  onChange,
  onSend,
  onCancel,
  onSave,
}: UrlBarProps) {
  const urlBlank = request.url.trim() === '';

  const onEnter = () => {
    if (isSaving) return;
    if (isExample) {
      if (dirty) onSave();
      return;
    }
    if (!urlBlank) onSend();
  };

  return (
    <div className="pm-urlbar">
      <div className="pm-urlbar__title">
        <input
          className="pm-urlbar__name"
          aria-label="Request name"
          value={request.name}
          style={{ width: `${Math.max(8, request.name.length + 2)}ch` }}
          spellCheck={false}
          onChange={(e) => onChange({ name: e.target.value })}
        />
        {dirty ? (
          <span className="pm-urlbar__unsaved" title="Unsaved changes">
            unsaved
          </span>
        ) : null}
      </div>
      <div className="pm-urlbar__row">
        <div className="pm-urlbar__bar">
          <DropdownMenu.Root>
            <DropdownMenu.Trigger className={`pm-urlbar__method ${methodClassName(request.method)}`}>
              <span>{request.method}</span>
              <ChevronDown size={13} aria-hidden />
            </DropdownMenu.Trigger>
            <DropdownMenu.Portal>
              <DropdownMenu.Content
                className="pm-menu pm-urlbar__methods"
                aria-label="HTTP Method"
                aria-labelledby={undefined}
                align="start"
                sideOffset={4}
              >
                {httpMethods.map((method) => (
                  <DropdownMenu.Item
                    key={method}
                    className={`pm-menu__item pm-urlbar__method-item ${methodClassName(method)}`}
                    onSelect={() => {
                      if (isHttpMethod(method)) onChange({ method });
                    }}
                  >
                    {method}
                  </DropdownMenu.Item>
                ))}
              </DropdownMenu.Content>
            </DropdownMenu.Portal>
          </DropdownMenu.Root>
          <VariableInput
            key={urlHistoryKey}
            className="pm-urlbar__url"
            inputClassName="pm-urlbar__url-input"
            value={request.url}
            placeholder="Enter URL or paste text"
            aria-label="URL"
            historyKey={urlHistoryKey}
            onEnter={onEnter}
            onChange={(url) => onChange({ url, params: syncParamsFromUrl(url, request.params) })}
          />
          {isExample ? <span className="pm-urlbar__tag">EXAMPLE</span> : null}
        </div>
        {!isExample ? (
          isSending ? (
            <button type="button" className="pm-bar-btn" disabled={!onCancel} onClick={() => onCancel?.()}>
              Cancel
            </button>
          ) : (
            <button type="button" className="pm-bar-btn pm-bar-btn--accent" disabled={urlBlank} onClick={onSend}>
              <Send size={14} aria-hidden />
              Send
            </button>
          )
        ) : null}
        <button type="button" className="pm-bar-btn" disabled={isSaving || !dirty} onClick={onSave}>
          {isSaving ? null : <Save size={14} aria-hidden />}
          {isSaving ? 'Saving' : 'Save'}
        </button>
      </div>
    </div>
  );
}

/**
 * Whether the bar would draw the same: of the request it shows the name, method and URL, and its
 * URL edits start from the parameter rows; a key elsewhere in the request does not render it.
 */
export function sameUrlBar(a: UrlBarProps, b: UrlBarProps): boolean {
  for (const key of Object.keys({ ...a, ...b }) as (keyof UrlBarProps)[]) {
    if (key !== 'request' && a[key] !== b[key]) return false;
  }
  const [x, y] = [a.request, b.request];
  return x === y || (x.name === y.name && x.method === y.method && x.url === y.url && x.params === y.params);
}

export const UrlBar = memo(UrlBarView, sameUrlBar);
