import { beforeEach, describe, expect, it, vi } from 'vitest';
import { createBlankRequest, LARGE_BODY_CHARS, requestsEqual } from '../../model/requestModel';
import type { RequestModel } from '../../model/types';
import { useTabsStore } from './useTabsStore';

const store = () => useTabsStore.getState();

// A JSON array just past the size from which the bodies are compared in the background.
const items = Array.from({ length: Math.ceil(LARGE_BODY_CHARS / 40) }, (_, i) => ({ id: i, name: `item ${i}` }));
const pretty = JSON.stringify(items, null, 2);
const compact = JSON.stringify(items);

function jsonRequest(body: string): RequestModel {
  return { ...createBlankRequest('Big', 'POST'), id: 'srv:1', url: 'https://api.test/big', bodyType: 'json', body };
}

const isDirty = () => store().tabs[0].isDirty;
const settle = () => vi.waitFor(() => new Promise((r) => setTimeout(r, 0)));

beforeEach(() => {
  useTabsStore.setState({ tabs: [], activeTabId: null });
  store().addTab({ id: 't', title: 'Big', request: jsonRequest(pretty), requestId: 1 });
});

describe('the unsaved-changes flag with a large JSON body', () => {
  it.each([
    ['compacted', compact, false],
    ['re-indented with tabs', JSON.stringify(items, null, '\t'), false],
    ['with a trailing comma', pretty.replace(/\n]$/, ',\n]'), false],
    ['padded with white space', `\n  ${pretty}  \n`, false],
    ['with one value changed', pretty.replace('"item 7"', '"item 8"'), true],
    ['with a comment', `// note\n${pretty}`, true],
    ['no longer JSON (typing started)', pretty.replace('[', '[abc'), true],
    ['with a member repeated', pretty.replace('"id": 0,', '"id": 0,\n    "id": 0,'), false],
    ['cut short', pretty.slice(0, -2), true],
  ])('body %s: dirty %s, as requestsEqual says', async (_label, body, dirty) => {
    expect(requestsEqual(jsonRequest(body), jsonRequest(pretty))).toBe(!dirty);
    store().updateTabRequest('t', { body });
    await settle();
    expect(isDirty()).toBe(dirty);
  });

  it('an edit of another member is judged at once', () => {
    store().updateTabRequest('t', { body: compact, url: 'https://api.test/other' });
    expect(isDirty()).toBe(true);
    store().updateTabRequest('t', { url: 'https://api.test/big' });
    // Only the bodies are left to compare: changed until the comparison says otherwise.
    expect(isDirty()).toBe(true);
  });

  it('a late answer does not overrule a later edit or a save', async () => {
    store().updateTabRequest('t', { body: compact }); // the same data, answered later
    store().updateTabRequest('t', { url: 'https://api.test/other' }); // judged at once: changed
    await settle();
    expect(isDirty()).toBe(true);

    store().updateTabRequest('t', { url: 'https://api.test/big', body: pretty.replace('"item 7"', '"item 6"') });
    store().setTabSaved('t', 1, 'Big'); // the edited body is the new baseline
    await settle();
    expect(isDirty()).toBe(false);
  });
});
