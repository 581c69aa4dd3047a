import * as Tabs from '@radix-ui/react-tabs';
import { useState, type ReactNode } from 'react';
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
  const prefix = (suffix: string) => (inputHistoryKeyPrefix === undefined ? undefined : inputHistoryKeyPrefix + suffix);

  const choose = (value: string) => {
    if (!isEditorSubTab(value)) return;
    // The own choice also follows, so an owner that has not stored a section yet still sees it.
    setOwnTab(value);
    onSubTabChange?.(value);
  };

  return (
    <Tabs.Root className="pm-sections" value={selected} onValueChange={choose}>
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
      <Panel value="params">
        <p className="pm-note">
          Query parameters appended to the request URL. Description is documentation only and is not sent with the
          request.
        </p>
        <KeyValueTable
          key={editorSyncKey}
          rows={request.params}
          showDescription
          keyPlaceholder="param"
          valuePlaceholder="value"
          inputHistoryKeyPrefix={prefix(':params')}
          onChange={(params) => onChange({ params, url: applyParamsToUrl(request.url, params) })}
        />
      </Panel>
      <Panel value="auth">
        <AuthEditor key={editorSyncKey} request={request} onChange={onChange} />
      </Panel>
      <Panel value="headers">
        <p className="pm-note">
          Headers sent with the request. Description is documentation only and is not sent with the request.
        </p>
        <HeaderPresets headers={request.headers} onChange={(headers) => onChange({ headers })} />
        <KeyValueTable
          key={editorSyncKey}
          rows={request.headers}
          showDescription
          keyPlaceholder="Header"
          valuePlaceholder="Value"
          inputHistoryKeyPrefix={prefix(':headers')}
          onChange={(headers) => onChange({ headers })}
        />
      </Panel>
      <Panel value="body">
        <BodyEditor
          key={editorSyncKey}
          request={request}
          requestId={requestId}
          editorSyncKey={editorSyncKey}
          onChange={onChange}
          onSend={onSend}
        />
      </Panel>
      <Panel value="code">
        <CodeSnippetPanel key={editorSyncKey} request={request} />
      </Panel>
    </Tabs.Root>
  );
}
