// A page with the request view (URL bar and sections, Body open) over a JSON body of the size given
// in the address (?size=1k or ?size=5m). Patches go through the tabs store, with its unsaved-changes
// test, as in the app. Each key press records the time from the key event to the first task after
// the next frame (the frame that shows it); each hand-over of the body records what it cost on the
// page's thread; a 5 ms heartbeat records the longest stall.

import { StrictMode, useCallback } from 'react';
import { createRoot } from 'react-dom/client';
import '../../ui/assets/styles/index.css';
import { createBlankRequest, type RequestModel } from '../../ui/workspace/model';
import { useTabsStore } from '../../ui/workspace/tabs/useTabsStore';
import { RequestEditor } from '../../ui/workspace/editor/RequestEditor';
import { UrlBar } from '../../ui/workspace/editor/UrlBar';

declare global {
  interface Window {
    __bench: {
      keyLatencies: number[];
      inputDelays: number[];
      handOvers: number[];
      dirtyChecks: number[];
      longestStall: number;
      dirtyAtEnd: boolean;
      bodyBytes: number;
      ready: boolean;
    };
  }
}

function jsonBody(targetBytes: number): string {
  const items = [];
  let size = 2;
  for (let i = 0; size < targetBytes; i++) {
    const item = { id: i, name: `item ${i}`, tags: ['alpha', 'beta'], active: i % 2 === 0, score: i * 1.5 };
    items.push(item);
    size += JSON.stringify(item, null, 2).length + 8;
  }
  return JSON.stringify(items, null, 2);
}

const size = new URLSearchParams(location.search).get('size') ?? '1k';
const body = jsonBody(size === '5m' ? 5 * 1024 * 1024 : 1024);
window.__bench = {
  keyLatencies: [],
  inputDelays: [],
  handOvers: [],
  dirtyChecks: [],
  longestStall: 0,
  dirtyAtEnd: false,
  bodyBytes: body.length,
  ready: false,
};

window.addEventListener(
  'keydown',
  (e) => {
    const start = e.timeStamp;
    window.__bench.inputDelays.push(performance.now() - start);
    requestAnimationFrame(() => setTimeout(() => window.__bench.keyLatencies.push(performance.now() - start), 0));
  },
  true,
);

const initial: RequestModel = {
  ...createBlankRequest('Bench'),
  method: 'POST',
  url: 'http://127.0.0.1/echo?a=1',
  bodyType: 'json',
  body,
};

const TAB = 'bench';
useTabsStore.getState().addTab({ id: TAB, title: 'Bench', request: initial });

let lastBeat = performance.now();
setInterval(() => {
  const now = performance.now();
  window.__bench.longestStall = Math.max(window.__bench.longestStall, now - lastBeat - 5);
  window.__bench.dirtyAtEnd = useTabsStore.getState().tabs[0]?.isDirty ?? false;
  lastBeat = now;
}, 5);

function Page() {
  const tab = useTabsStore((s) => s.tabs.find((t) => t.id === TAB));
  const request = tab?.request ?? initial;
  const dirty = tab?.isDirty ?? false;
  const onChange = useCallback((patch: Partial<RequestModel>) => {
    const started = performance.now();
    useTabsStore.getState().updateTabRequest(TAB, patch);
    window.__bench.dirtyChecks.push(performance.now() - started);
    requestAnimationFrame(() => setTimeout(() => window.__bench.handOvers.push(performance.now() - started), 0));
  }, []);
  return (
    <div className="pm-app" style={{ height: '100vh', display: 'flex', flexDirection: 'column' }}>
      <UrlBar
        request={request}
        isSending={false}
        isSaving={false}
        dirty={dirty}
        isExample={false}
        urlHistoryKey="bench:url"
        onChange={onChange}
        onSend={() => {}}
        onSave={() => {}}
      />
      <div style={{ flex: 1, minHeight: 0 }}>
        <RequestEditor
          request={request}
          editorSubTab="body"
          inputHistoryKeyPrefix="bench"
          editorSyncKey={0}
          onChange={onChange}
          onSend={() => {}}
        />
      </div>
    </div>
  );
}

const bare = size === 'bare';
if (bare) {
  // The engine's own floor: a plain text area, no application code behind it.
  const area = document.createElement('textarea');
  area.className = 'cm-content';
  area.style.cssText = 'width:100%;height:90vh';
  area.value = body;
  document.getElementById('root')!.append(area);
} else
  createRoot(document.getElementById('root')!).render(
    <StrictMode>
      <Page />
    </StrictMode>,
  );
const waitForEditor = () => {
  if (document.querySelector('.cm-content')) window.__bench.ready = true;
  else setTimeout(waitForEditor, 50);
};
waitForEditor();
