import { describe, expect, it, vi } from 'vitest';
import { createBlankRequest, type StoredResponseInfo } from '../../model';
import type { EditorTab } from '../tabs/useTabsStore';
import { saveTab, type SaveDeps } from './saveTab';

const request = { ...createBlankRequest(' Get users '), url: 'http://a.test/users' };
const tab = (patch: Partial<EditorTab>): EditorTab => ({ id: 't1', title: 'x', isDirty: true, request, ...patch });
const response: StoredResponseInfo = {
  status: 201,
  statusText: 'Created',
  ok: true,
  timeMs: 3,
  sizeBytes: 7,
  headers: {},
  body: '{"a":1}',
  contentType: 'application/json',
};

function deps(patch: Partial<SaveDeps> = {}) {
  const notes: string[] = [];
  const d: SaveDeps = {
    activeTabId: 't1',
    workspaceId: 5,
    queryClient: { getQueryData: vi.fn(() => undefined) } as unknown as SaveDeps['queryClient'],
    storedResponse: () => undefined,
    shownResponse: null,
    activeExample: null,
    updateRequest: vi.fn(async () => ({})),
    createRequest: vi.fn(async () => ({ data: { id: 77 } })),
    updateExample: vi.fn(async () => ({})),
    setTabSaved: vi.fn(),
    setSelection: vi.fn(),
    notify: { success: (t) => notes.push(`ok: ${t}`), error: (t) => notes.push(`error: ${t}`) },
    ...patch,
  };
  return { d, notes };
}

describe('saveTab', () => {
  it('saves a request tab under its folder and selects it', async () => {
    const { d, notes } = deps();
    expect(await saveTab(tab({ requestId: 9, folderId: 3 }), d)).toBe(true);
    expect(d.updateRequest).toHaveBeenCalledWith(
      expect.objectContaining({ folderId: 3, requestId: 9, fields: expect.objectContaining({ name: 'Get users' }) }),
    );
    expect(notes).toEqual(['ok: Request saved']);
    expect(d.setTabSaved).toHaveBeenCalledWith('t1', 9, 'Get users');
    expect(d.setSelection).toHaveBeenCalledWith({ kind: 'request', requestId: 9, folderId: 3 });
  });

  it('creates a draft and takes the new id from the answer', async () => {
    const { d, notes } = deps();
    expect(await saveTab(tab({ folderId: 3 }), d)).toBe(true);
    expect(notes).toEqual(['ok: Request created']);
    expect(d.setTabSaved).toHaveBeenCalledWith('t1', 77, 'Get users');
  });

  it('finds the new id in the cached tree when the answer has none', async () => {
    const tree = {
      id: 5,
      projects: [
        {
          id: 1,
          folders: [
            {
              id: 3,
              children: [],
              requests: [
                { id: 4, name: 'Get users' },
                { id: 12, name: 'Get users' },
                { id: 20, name: 'Other' },
              ],
            },
          ],
        },
      ],
    };
    const { d } = deps({
      createRequest: vi.fn(async () => ({})),
      queryClient: { getQueryData: () => tree } as unknown as SaveDeps['queryClient'],
    });
    expect(await saveTab(tab({ folderId: 3 }), d)).toBe(true);
    expect(d.setTabSaved).toHaveBeenCalledWith('t1', 12, 'Get users');
  });

  it('saves an example with the stored response and a new baseline', async () => {
    const { d, notes } = deps({ storedResponse: () => response });
    expect(await saveTab(tab({ requestId: 9, exampleId: 2 }), d)).toBe(true);
    const fields = (d.updateExample as ReturnType<typeof vi.fn>).mock.calls[0][0].fields;
    expect(fields).toMatchObject({ name: 'Get users', response: '{"a":1}' });
    expect(JSON.parse(fields.response_info)).toMatchObject({ status: 201, message: 'Created' });
    expect(notes).toEqual(['ok: Example saved']);
    expect((d.setTabSaved as ReturnType<typeof vi.fn>).mock.calls[0][3].exampleResponseBaseline).toContain('Created');
  });

  it.each<[string, Partial<EditorTab>, string]>([
    [
      'an example tab without a valid request id',
      { exampleId: 2, requestId: 0 },
      'Invalid request id on this example tab. Re-open it from the sidebar.',
    ],
    [
      'a request tab with an invalid id',
      { requestId: -1, folderId: 3 },
      'This tab has an invalid request id. Re-open the request from the sidebar or save as a new request.',
    ],
    ['a request tab without folder', { requestId: 9 }, 'Missing folder for this request.'],
    ['a draft without folder', {}, 'This draft has no target folder.'],
  ])('refuses %s', async (_label, patch, message) => {
    const { d, notes } = deps();
    expect(await saveTab(tab(patch), d)).toBe(false);
    expect(notes).toEqual([`error: ${message}`]);
  });

  it('keeps a created draft a draft when no id can be found', async () => {
    const { d, notes } = deps({ createRequest: vi.fn(async () => ({})) });
    expect(await saveTab(tab({ folderId: 3 }), d)).toBe(false);
    expect(notes).toEqual([
      'ok: Request created',
      'error: Request was created but the server id could not be read. Refresh the workspace and open the request from the tree.',
    ]);
    expect(d.setTabSaved).not.toHaveBeenCalled();
  });

  it('shows the cloud error of a failed save', async () => {
    const { d, notes } = deps({ updateRequest: vi.fn(async () => Promise.reject(new Error('Server said no'))) });
    expect(await saveTab(tab({ requestId: 9, folderId: 3 }), d)).toBe(false);
    expect(notes).toEqual(['error: Server said no']);
  });
});
