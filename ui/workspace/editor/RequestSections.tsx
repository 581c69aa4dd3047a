import * as Tabs from '@radix-ui/react-tabs';
import { useCallback, useMemo, useRef, useState, type ReactNode } from 'react';
import { lazyPart } from '../../base/common/lazyPart';
import { applyParamsToUrl, type KeyValueRow, type RequestModel } from '../../model';
import { AuthEditor } from './AuthEditor';
import { BodyEditor } from './BodyEditor';
import { HeaderPresets } from './HeaderPresets';
import { KeyValueTable } from './KeyValueTable';
import './editor.css';

export type EditorSubTab = 'params' | 'auth' | 'headers' | 'body' | 'code';

export const editorSubTabs: readonly { id: EditorSubTab; label: string }[] = [
  { id: 'params', label: 'Params' },
  { id: 'auth', label: 'Authorization' },
  { id: 'headers', label: 'Headers' },
  { id: 'body', label: 'Body' },
  { id: 'code', label: 'Code' },
];

export function isEditorSubTab(value: unknown): value is EditorSubTab {
  return editorSubTabs.some((t) => t.id === value);
}

export interface RequestSectionsProps {
  request: RequestModel;
  requestId?: string | number | null;
  equalWidthTabs?: boolean;
  inputHistoryKeyPrefix?: string;
  editorSyncKey?: number;
  activeSubTab?: EditorSubTab;
  onSubTabChange?: (tab: EditorSubTab) => void;
  onChange: (patch: Partial<RequestModel>) => void;
  onSend?: () => void;
}

const CodeSnippetPanel = lazyPart(() => import('../snippets/CodeSnippetPanel').then((m) => m.CodeSnippetPanel));

const countRows = (rows: readonly KeyValueRow[]) => rows.filter((r) => r.enabled && r.key !== '').length;

/** The badge counts of the section bar; zero shows no badge. */
export function sectionCounts(request: RequestModel): Record<EditorSubTab, number> {
  return {
    params: countRows(request.params),
    auth: request.authType !== 'none' ? 1 : 0,
    headers: countRows(request.headers),
    body: request.bodyType !== 'none' ? 1 : 0,
    code: 0,
  };
}

/** `value` while `follow` holds; otherwise the value it had when it last held. */
function useHeldUnless<T>(value: T, follow: boolean): T {
  const held = useRef(value);
  if (follow) held.current = value;
  return held.current;
}

function Panel({ value, children }: { value: EditorSubTab; children: ReactNode }) {
  return (
    <Tabs.Content value={value} className="pm-sections__panel">
      {children}
    </Tabs.Content>
  );
}

export function RequestSections({
  request,
  requestId,
  equalWidthTabs = false,
  inputHistoryKeyPrefix,
  editorSyncKey = 0,
  activeSubTab,
  onSubTabChange,
  onChange,
  onSend,
}: RequestSectionsProps) {
  const [ownTab, setOwnTab] = useState<EditorSubTab>('params');
  const selected = activeSubTab ?? ownTab;
  const counts = sectionCounts(request);
  const prefix = inputHistoryKeyPrefix;

  const choose = useCallback(
    (value: string) => {
      if (!isEditorSubTab(value)) return;
      // The own choice also follows, so an owner that has not stored a section yet still sees it.
      setOwnTab(value);
      onSubTabChange?.(value);
    },
    [onSubTabChange],
  );

  // Each panel is made again only when what it shows changes: a key typed in one field renders
  // that field's panel, not the section bar or the other panels.
  const { params, url, headers, bodyType, body, bodyFields } = request;
  const { authType, authToken, authUsername, authPassword, authApiKeyName, authApiKey } = request;
  const bar = useMemo(
    () => (
      <Tabs.List
        className={`pm-sections__bar${equalWidthTabs ? ' pm-sections__bar--equal' : ''}`}
        aria-label="Request sections"
      >
        {editorSubTabs.map((tab) => (
          <Tabs.Trigger key={tab.id} value={tab.id} className="pm-sections__tab">
            {tab.label}
            {counts[tab.id] > 0 ? <span className="pm-sections__badge">{counts[tab.id]}</span> : null}
          </Tabs.Trigger>
        ))}
      </Tabs.List>
    ),
    // The counts as numbers: a new record of the same counts draws nothing.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [equalWidthTabs, counts.params, counts.auth, counts.headers, counts.body],
  );
  const paramsPanel = useMemo(
    () => (
      <Panel value="params">
        <p className="pm-note">
          Query parameters appended to the request URL. Description is documentation only and is not sent with the
          request.
        </p>
        <KeyValueTable
          key={editorSyncKey}
          rows={params}
          showDescription
          keyPlaceholder="param"
          valuePlaceholder="value"
          inputHistoryKeyPrefix={prefix === undefined ? undefined : prefix + ':params'}
          onChange={(next) => onChange({ params: next, url: applyParamsToUrl(url, next) })}
        />
      </Panel>
    ),
    [editorSyncKey, params, url, prefix, onChange],
  );
  // The authorization editor reads the authorization members of the request only.
  const authRequest = useMemo(
    () => request,
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [authType, authToken, authUsername, authPassword, authApiKeyName, authApiKey],
  );
  const authPanel = useMemo(
    () => (
      <Panel value="auth">
        <AuthEditor key={editorSyncKey} request={authRequest} onChange={onChange} />
      </Panel>
    ),
    [editorSyncKey, authRequest, onChange],
  );
  const headersPanel = useMemo(
    () => (
      <Panel value="headers">
        <p className="pm-note">
          Headers sent with the request. Description is documentation only and is not sent with the request.
        </p>
        <HeaderPresets headers={headers} onChange={(next) => onChange({ headers: next })} />
        <KeyValueTable
          key={editorSyncKey}
          rows={headers}
          showDescription
          keyPlaceholder="Header"
          valuePlaceholder="Value"
          inputHistoryKeyPrefix={prefix === undefined ? undefined : prefix + ':headers'}
          onChange={(next) => onChange({ headers: next })}
        />
      </Panel>
    ),
    [editorSyncKey, headers, prefix, onChange],
  );
  // The body editor reads the body members of the request only.
  const bodyRequest = useMemo(
    () => request,
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [bodyType, body, bodyFields],
  );
  const bodyPanel = useMemo(
    () => (
      <Panel value="body">
        <BodyEditor
          key={editorSyncKey}
          request={bodyRequest}
          requestId={requestId}
          editorSyncKey={editorSyncKey}
          onChange={onChange}
          onSend={onSend}
        />
      </Panel>
    ),
    [editorSyncKey, bodyRequest, requestId, onChange, onSend],
  );
  // The snippets show the whole request, and only while their section is shown.
  const codeRequest = useHeldUnless(request, selected === 'code');
  const codePanel = useMemo(
    () => (
      <Panel value="code">
        <CodeSnippetPanel key={editorSyncKey} request={codeRequest} />
      </Panel>
    ),
    [editorSyncKey, codeRequest],
  );

  return (
    <Tabs.Root className="pm-sections" value={selected} onValueChange={choose}>
      {bar}
      {paramsPanel}
      {authPanel}
      {headersPanel}
      {bodyPanel}
      {codePanel}
    </Tabs.Root>
  );
}
