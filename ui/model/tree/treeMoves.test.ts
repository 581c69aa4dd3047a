import { describe, expect, it } from 'vitest';
import { fixtureTree } from './treeFixture';
import { canDropOn, isFolderDescendant, isReorderDrop } from './treeMoves';
import type { TreeDragItem, TreeDropTarget } from './types';

const tree = fixtureTree();

describe('isFolderDescendant', () => {
  it.each([
    [10, 10, true],
    [10, 12, true],
    ['10', '11', true],
    [11, 10, false],
    [10, 20, false],
    [99, 99, false],
  ])('%j holds %j: %s', (a, b, expected) => {
    expect(isFolderDescendant(tree, a, b)).toBe(expected);
  });
});

describe('canDropOn', () => {
  const cases: [string, TreeDragItem, TreeDropTarget, boolean][] = [
    ['a folder on itself', { kind: 'folder', folderId: 10 }, { kind: 'folder', folderId: 10 }, false],
    ['a folder on its child', { kind: 'folder', folderId: 10 }, { kind: 'folder', folderId: 11 }, false],
    [
      'a folder on a request inside its subtree',
      { kind: 'folder', folderId: 10 },
      { kind: 'request', requestId: 110, folderId: 11 },
      false,
    ],
    ['a folder on another folder', { kind: 'folder', folderId: 11 }, { kind: 'folder', folderId: 20 }, true],
    [
      'a folder on a request of another folder',
      { kind: 'folder', folderId: 11 },
      { kind: 'request', requestId: 200, folderId: 20 },
      true,
    ],
    ['a root folder on its own project', { kind: 'folder', folderId: 10 }, { kind: 'project', projectId: 1 }, true],
    [
      'a request on another folder',
      { kind: 'request', requestId: 100, folderId: 10 },
      { kind: 'folder', folderId: 20 },
      true,
    ],
    [
      'a request on its own folder',
      { kind: 'request', requestId: 100, folderId: 10 },
      { kind: 'folder', folderId: '10' },
      false,
    ],
    [
      'a request on a request of another folder',
      { kind: 'request', requestId: 100, folderId: 10 },
      { kind: 'request', requestId: 200, folderId: 20 },
      false,
    ],
    [
      'a request on a project',
      { kind: 'request', requestId: 100, folderId: 10 },
      { kind: 'project', projectId: 1 },
      false,
    ],
    [
      'an example on another request',
      { kind: 'example', exampleId: 7, requestId: 110, folderId: 11 },
      { kind: 'request', requestId: 100, folderId: 10 },
      true,
    ],
    [
      'an example on its own request',
      { kind: 'example', exampleId: 7, requestId: 110, folderId: 11 },
      { kind: 'request', requestId: 110, folderId: 11 },
      false,
    ],
    [
      'an example on a folder',
      { kind: 'example', exampleId: 7, requestId: 110, folderId: 11 },
      { kind: 'folder', folderId: 10 },
      false,
    ],
  ];
  it.each(cases)('%s', (_name, item, target, expected) => {
    expect(canDropOn(tree, item, target)).toBe(expected);
  });

  it('tells a reorder from a move', () => {
    const item: TreeDragItem = { kind: 'request', requestId: 100, folderId: 10 };
    expect(isReorderDrop(item, { kind: 'request', requestId: 101, folderId: '10' })).toBe(true);
    expect(isReorderDrop(item, { kind: 'request', requestId: 100, folderId: 10 })).toBe(false);
    expect(isReorderDrop(item, { kind: 'request', requestId: 200, folderId: 20 })).toBe(false);
    expect(isReorderDrop(item, { kind: 'folder', folderId: 10 })).toBe(false);
  });
});
