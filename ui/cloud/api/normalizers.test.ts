import { describe, expect, it } from 'vitest';
import {
  normalizeExample,
  normalizeFolder,
  normalizeId,
  normalizeProject,
  normalizeRequestRecord,
  normalizeWorkspace,
  sortByOrder,
  toNumericId,
  unescapeUrlBraces,
  unwrapWorkspacePayload,
} from './normalizers';

describe('ids', () => {
  it.each([
    ['12', 12],
    [12, 12],
    ['0', '0'],
    ['abc', 'abc'],
    [undefined, undefined],
  ])('normalizeId(%j) = %j', (input, expected) => {
    expect(normalizeId(input)).toBe(expected);
  });

  it.each([
    [5, 5],
    [NaN, undefined],
    [' 7 ', 7],
    ['', undefined],
    ['x', undefined],
    [null, undefined],
    ['0', 0],
  ])('toNumericId(%j) = %j', (input, expected) => {
    expect(toNumericId(input)).toBe(expected);
  });
});

describe('folders and requests', () => {
  it('reads alternative member names and keeps unknown members', () => {
    const f = normalizeFolder({
      id: '3',
      name: 9,
      extra: true,
      sub_folders: [{ id: '4', name: 'c' }],
      items: [{ id: '8' }],
    });
    expect(f).toMatchObject({ id: 3, name: '9', extra: true });
    expect(f.children.map((c) => c.id)).toEqual([4]);
    expect(f.requests.map((r) => r.id)).toEqual([8]);
  });

  it.each([
    ['children null falls through to subfolders', { children: null, subfolders: [{ id: 1 }] }, [1]],
    ['children as an object gives none', { children: { id: 1 }, subfolders: [{ id: 2 }] }, []],
    ['nothing gives none', {}, []],
  ])('%s', (_name, input, ids) => {
    expect(normalizeFolder(input).children.map((c) => c.id)).toEqual(ids);
  });

  it('sorts requests by order then id, stably', () => {
    const sorted = sortByOrder(
      [{ id: 1, order: 2 }, { id: 2 }, { id: 4, order: 1 }, { id: 3, order: '1' }].map(normalizeRequestRecord),
    );
    expect(sorted.map((r) => r.id)).toEqual([2, 3, 4, 1]);
  });

  it.each([
    ['folderId fallback', { id: 1, folderId: 3 }, 3],
    ['numeric text', { id: 1, folder_id: '5' }, 5],
    ['not a number', { id: 1, folder_id: 'x' }, undefined],
    ['zero', { id: 1, folder_id: 0 }, undefined],
  ])('folder_id: %s', (_name, input, expected) => {
    const r = normalizeRequestRecord(input);
    expect(r.folder_id).toBe(expected);
  });

  it('normalises order, url and examples of a request', () => {
    const r = normalizeRequestRecord({
      id: '2',
      order: 'x',
      url: 'http://h/\\{\\{id\\}\\}/\\n',
      examples: [{ id: '9', status: '' }],
    });
    expect(r.order).toBe(0);
    expect(r.url).toBe('http://h/{{id}}/\\n');
    expect(r.examples).toEqual([{ id: 9, url: '' }]);
    expect(normalizeRequestRecord({ id: 1, order: '' }).order).toBe('');
    expect(normalizeRequestRecord({ id: 1 }).examples).toEqual([]);
  });

  it('drops an empty example status and keeps a real one', () => {
    expect(normalizeExample({ id: 1, status: '' })).not.toHaveProperty('status');
    expect(normalizeExample({ id: 1, status: null })).not.toHaveProperty('status');
    expect(normalizeExample({ id: 1, status: '201' }).status).toBe('201');
    expect(unescapeUrlBraces(undefined)).toBe('');
  });
});

describe('workspaces', () => {
  it('finds a tree nested in data, workspace, data', () => {
    const tree = unwrapWorkspacePayload({ data: { workspace: { data: { id: 1, projects: [] } } } });
    expect(tree).toEqual({ id: 1, projects: [] });
    expect(unwrapWorkspacePayload({ id: 2, collections: null })).toEqual({ id: 2, collections: null });
    expect(unwrapWorkspacePayload('x')).toBe('x');
  });

  it('reads projects from collections and defaults every list', () => {
    const w = normalizeWorkspace({
      id: '7',
      slug: 3,
      name: 'W',
      collections: [{ id: '1', environment: [{ id: '2', name: 5 }], folder: [{ id: 3 }] }],
    });
    expect(w).toMatchObject({ id: 7, slug: '', name: 'W', environments: [] });
    expect(w.projects[0]).toMatchObject({ id: 1, name: '', color: '', environments: [{ id: 2, name: '', value: '' }] });
    expect(w.projects[0].folders[0].id).toBe(3);
    expect(normalizeWorkspace({ projects: {} }).projects).toEqual([]);
    expect(normalizeProject({ id: 1, folders: null, folder: [{ id: 2 }] }).folders.map((f) => f.id)).toEqual([2]);
  });
});
