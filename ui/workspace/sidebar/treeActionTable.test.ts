import { describe, expect, it } from 'vitest';
import type { TreeActionTarget } from '../../model/tree/types';
import {
  namePromptConfigFor,
  treeActionLabels,
  treeActionShortcutLabel,
  treeActionsFor,
  treeMenuItems,
  type TreeAction,
} from './treeActionTable';

const targets: Record<string, TreeActionTarget> = {
  workspace: { type: 'workspace' },
  project: { type: 'project', projectId: 1 },
  folder: { type: 'folder', folderId: 10 },
  request: { type: 'request', requestId: 100, folderId: 10 },
  example: { type: 'example', exampleId: 7, requestId: 110, folderId: 11 },
};

describe('treeActionsFor', () => {
  it.each([
    ['workspace', false, ['new-project', 'import-collection', 'new-folder', 'new-request']],
    ['workspace', true, ['new-project', 'import-collection', 'new-folder', 'new-request', 'paste']],
    ['project', false, ['new-folder', 'new-request', 'export-project', 'rename', 'delete']],
    ['project', true, ['new-folder', 'new-request', 'paste', 'export-project', 'rename', 'delete']],
    ['folder', false, ['new-folder', 'new-request', 'new-example', 'copy', 'rename', 'delete']],
    ['folder', true, ['new-folder', 'new-request', 'new-example', 'copy', 'paste', 'rename', 'delete']],
    ['request', false, ['new-example', 'copy', 'rename', 'duplicate', 'delete']],
    // A request never offers Paste, even with a full clipboard.
    ['request', true, ['new-example', 'copy', 'rename', 'duplicate', 'delete']],
    ['example', true, ['rename', 'duplicate', 'delete']],
  ] as const)('%s (clipboard %s)', (kind, canPaste, expected) => {
    expect(treeActionsFor(targets[kind], canPaste)).toEqual(expected);
  });
});

describe('menu entries', () => {
  it.each<[TreeAction, string, string | undefined]>([
    ['new-project', 'New Project', 'Ctrl+Shift+P'],
    ['new-folder', 'New Folder', 'Ctrl+Shift+F'],
    ['new-request', 'New Request', 'Ctrl+N'],
    ['new-example', 'New Example', 'Ctrl+Shift+E'],
    ['import-collection', 'Import collection…', undefined],
    ['export-project', 'Export project', undefined],
    ['rename', 'Rename', 'F2'],
    ['duplicate', 'Duplicate', 'Ctrl+D'],
    ['copy', 'Copy', undefined],
    ['paste', 'Paste', undefined],
    ['delete', 'Delete', 'Del'],
  ])('%s reads %s with hint %s', (action, label, hint) => {
    expect(treeActionLabels[action]).toBe(label);
    expect(treeActionShortcutLabel(action)).toBe(hint);
  });

  it('marks only Delete as dangerous', () => {
    const items = treeMenuItems(targets.folder, true);
    expect(items.filter((i) => i.danger).map((i) => i.key)).toEqual(['delete']);
    expect(items.find((i) => i.key === 'copy')).not.toHaveProperty('shortcut');
  });
});

describe('namePromptConfigFor', () => {
  it.each([
    [{ kind: 'project' }, undefined, ['New project', 'New Project', 'Project name', 'Create project']],
    [{ kind: 'folder', projectId: 1 }, undefined, ['New folder', 'New Folder', 'Folder name', 'Create folder']],
    [
      { kind: 'childFolder', folderId: 1 },
      undefined,
      ['New sub-folder', 'New Folder', 'Sub-folder name', 'Create folder'],
    ],
    [
      { kind: 'example', requestId: 1, payload: {} },
      undefined,
      ['Save as Example', 'Success', 'Example name', 'Save example'],
    ],
    [
      { kind: 'duplicate-request', folderId: 1, requestId: 2 },
      'Orders',
      ['Duplicate request', 'Orders (copy)', 'Request name', 'Duplicate'],
    ],
    [
      { kind: 'duplicate-request', folderId: 1, requestId: 2 },
      undefined,
      ['Duplicate request', 'Request (copy)', 'Request name', 'Duplicate'],
    ],
    [
      { kind: 'duplicate-example', requestId: 1, exampleId: 2, initialValue: 'Login (copy)' },
      undefined,
      ['Duplicate example', 'Login (copy)', 'Example name', 'Duplicate'],
    ],
  ] as const)('%o', (target, requestName, [title, initial, placeholder, submit]) => {
    const c = namePromptConfigFor(target as never, requestName);
    expect([c?.title, c?.initialValue, c?.placeholder, c?.submitLabel]).toEqual([title, initial, placeholder, submit]);
  });
  it('is null without a target', () => expect(namePromptConfigFor(null)).toBeNull());
});
