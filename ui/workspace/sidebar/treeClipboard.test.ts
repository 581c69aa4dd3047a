import { describe, expect, it, vi } from 'vitest';
import { fixtureTree } from '../../model/tree/treeFixture';
import type { Workspace } from '../../model/types';
import {
  clipboardEntryForFolder,
  clipboardEntryForRequest,
  pasteTargetFromContext,
  pasteTreeClipboard,
  resolvePasteTarget,
  type PasteOperations,
  type TreeClipboardEntry,
} from './treeClipboard';

/** The fixture with a second project holding folder 30. */
function twoProjects(): Workspace {
  const t = fixtureTree();
  t.projects[1].folders = [{ id: 30, name: 'Other', children: [], requests: [] }];
  return t;
}

describe('resolvePasteTarget', () => {
  const none = { selection: null, activeTabFolderId: null };
  it.each([
    ['a folder target', { type: 'folder', folderId: 10 }, none, { kind: 'folder', folderId: 10 }],
    ['a project target', { type: 'project', projectId: 2 }, none, { kind: 'project', projectId: 2 }],
    [
      'a request target pastes into its folder',
      { type: 'request', requestId: 100, folderId: 10 },
      none,
      { kind: 'folder', folderId: 10 },
    ],
    ['an example target', { type: 'example', exampleId: 7, requestId: 110, folderId: 11 }, none, null],
    [
      'workspace, selected folder',
      { type: 'workspace' },
      { selection: { kind: 'folder', folderId: 11 } },
      { kind: 'folder', folderId: 11 },
    ],
    [
      'workspace, selected project',
      { type: 'workspace' },
      { selection: { kind: 'project', projectId: 2 } },
      { kind: 'project', projectId: 2 },
    ],
    [
      'workspace, selected example',
      { type: 'workspace' },
      { selection: { kind: 'example', exampleId: 7, requestId: 110, folderId: 11 } },
      { kind: 'folder', folderId: 11 },
    ],
    [
      'workspace, the active tab',
      { type: 'workspace' },
      { selection: null, activeTabFolderId: 20 },
      { kind: 'folder', folderId: 20 },
    ],
    ['workspace, nothing', { type: 'workspace' }, none, { kind: 'workspace' }],
  ] as const)('%s', (_name, target, context, expected) => {
    expect(resolvePasteTarget(target as never, context as never)).toEqual(expected);
  });

  it('the keyboard paste follows the same order', () => {
    expect(
      pasteTargetFromContext({ selection: { kind: 'request', requestId: 100, folderId: 10 }, activeTabFolderId: 20 }),
    ).toEqual({ kind: 'folder', folderId: 10 });
  });
});

describe('copy entries', () => {
  it('record the folder that holds a request and the parent of a folder', () => {
    const t = fixtureTree();
    expect(clipboardEntryForRequest(t, '110')).toEqual({ kind: 'request', sourceFolderId: 11, requestId: 110 });
    expect(clipboardEntryForFolder(t, 11)).toEqual({
      kind: 'folder',
      folderId: 11,
      parent: { kind: 'folder', folderId: 10 },
    });
    expect(clipboardEntryForFolder(t, 10)).toEqual({
      kind: 'folder',
      folderId: 10,
      parent: { kind: 'project', projectId: 1 },
    });
    expect(clipboardEntryForRequest(t, 999)).toBeNull();
    expect(clipboardEntryForFolder(t, 999)).toBeNull();
  });
});

function recorder() {
  const calls: unknown[][] = [];
  const op =
    (name: string, id = 0) =>
    (...args: unknown[]) => {
      calls.push([name, ...args]);
      return Promise.resolve(id);
    };
  const ops: PasteOperations = {
    createProject: vi.fn(op('createProject', 55)),
    duplicateRootFolder: vi.fn(op('duplicateRootFolder', 900)),
    duplicateChildFolder: vi.fn(op('duplicateChildFolder', 901)),
    duplicateRequest: vi.fn(op('duplicateRequest', 902)),
    moveRootFolder: vi.fn(op('moveRootFolder')),
    moveChildFolder: vi.fn(op('moveChildFolder')),
  };
  return { calls, ops };
}

describe('pasteTreeClipboard', () => {
  const rootFolder: TreeClipboardEntry = { kind: 'folder', folderId: 10, parent: { kind: 'project', projectId: 1 } };
  const subFolder: TreeClipboardEntry = { kind: 'folder', folderId: 11, parent: { kind: 'folder', folderId: 10 } };
  const request: TreeClipboardEntry = { kind: 'request', sourceFolderId: 10, requestId: 100 };

  it.each([
    [
      'a request into a folder',
      request,
      { kind: 'folder', folderId: 20 },
      [['duplicateRequest', 10, 100, { folder_id: 20 }]],
    ],
    [
      'a root folder onto its own project: no move',
      rootFolder,
      { kind: 'project', projectId: 1 },
      [['duplicateRootFolder', 1, 10, { parent_id: null }]],
    ],
    [
      'a folder into a folder of another project: duplicated, then moved there',
      rootFolder,
      { kind: 'folder', folderId: 30 },
      [
        ['duplicateRootFolder', 1, 10, { parent_id: 30 }],
        ['moveRootFolder', 1, 900, { parent_id: 30, project_id: 2 }],
      ],
    ],
    [
      'a sub-folder onto the workspace: a new project named after it',
      subFolder,
      { kind: 'workspace' },
      [
        ['createProject', 'Admin'],
        ['duplicateChildFolder', 10, 11, { parent_id: null }],
        ['moveChildFolder', 10, 901, { parent_id: null, project_id: 55 }],
      ],
    ],
    [
      'a sub-folder into a folder of the same project',
      subFolder,
      { kind: 'folder', folderId: 20 },
      [['duplicateChildFolder', 10, 11, { parent_id: 20 }]],
    ],
  ] as const)('%s', async (_name, clip, target, expected) => {
    const { calls, ops } = recorder();
    await pasteTreeClipboard(clip as TreeClipboardEntry, target as never, twoProjects(), ops);
    expect(calls).toEqual(expected);
  });

  it('refuses a request pasted on a project and calls nothing', async () => {
    const { calls, ops } = recorder();
    await expect(pasteTreeClipboard(request, { kind: 'project', projectId: 1 }, twoProjects(), ops)).rejects.toThrow(
      'Select a folder to paste a request.',
    );
    expect(calls).toEqual([]);
  });

  it('names the new project "Pasted folder" when the copied folder is gone', async () => {
    const { calls, ops } = recorder();
    await pasteTreeClipboard({ ...rootFolder, folderId: 999 }, { kind: 'workspace' }, twoProjects(), ops);
    expect(calls[0]).toEqual(['createProject', 'Pasted folder']);
  });
});
