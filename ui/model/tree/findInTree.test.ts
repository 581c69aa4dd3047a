import { describe, expect, it } from 'vitest';
import { findFolder, findFolderParent, findProject, findRequest, projectIdOfFolder } from './findInTree';
import { fixtureTree } from './treeFixture';

const tree = fixtureTree();

describe('finders', () => {
  it.each([
    [100, 10],
    ['110', 11],
    [' 200 ', 20],
  ])('findRequest(%j) reports the folder that holds it directly', (id, folderId) => {
    const found = findRequest(tree, id);
    expect(found?.folderId).toBe(folderId);
    expect(Number(found?.request.id)).toBe(Number(id));
  });

  it('finds the first match in tree order: own requests before sub-folders', () => {
    const t = fixtureTree();
    t.projects[0].folders[0].children[0].requests.push({ id: 999, name: 'deeper' });
    t.projects[0].folders[1].requests.push({ id: 999, name: 'later root' });
    t.projects[0].folders[0].requests.push({ id: 999, name: 'own' });
    expect(findRequest(t, 999)?.request.name).toBe('own');
  });

  it.each([
    [12, 'Deep'],
    ['11', 'Admin'],
    [99, undefined],
  ])('findFolder(%j)', (id, name) => {
    expect(findFolder(tree, id)?.name).toBe(name);
  });

  it('findProject, and none for missing trees and ids', () => {
    expect(findProject(tree, '2')?.name).toBe('Empty');
    expect(findProject(tree, 3)).toBeNull();
    expect(findRequest(null, 100)).toBeNull();
    expect(findFolder(undefined, 10)).toBeNull();
    expect(findRequest(tree, 'abc')).toBeNull();
  });

  it.each([
    [10, { kind: 'project', projectId: 1 }, 1],
    [11, { kind: 'folder', folderId: 10 }, 1],
    ['12', { kind: 'folder', folderId: 11 }, 1],
    [5, null, null],
  ])('parent and project of folder %j', (id, parent, projectId) => {
    expect(findFolderParent(tree, id)).toEqual(parent);
    expect(projectIdOfFolder(tree, id)).toBe(projectId);
  });
});
