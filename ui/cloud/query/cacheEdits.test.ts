import { QueryClient } from '@tanstack/react-query';
import { beforeEach, describe, expect, it } from 'vitest';
import type { Workspace } from '../../model/types';
import { normalizeWorkspace } from '../api/normalizers';
import {
  addChildFolderToCache,
  addRootFolderToCache,
  applyRequestOrderInCache,
  applyRequestUpdateInCache,
  authTypeIsNone,
  findProjectOfEnvironment,
  findRequestLocation,
  hasContent,
  locateFolder,
  mergeCachedRequest,
  mergeExampleRecord,
  moveExampleInCache,
  moveFolderInCache,
  moveRequestInCache,
  reconcileSavedRequest,
  removeExampleFromCache,
  removeFolderFromCache,
  removeRequestFromCache,
  renameFolderInCache,
  reorderRequestIds,
  resolveActiveExample,
  updateCachedWorkspace,
  updateProjectEnvironments,
  upsertExampleInCache,
  upsertRequestInCache,
} from './cacheEdits';
import { workspaceQueryKey } from './queryKeys';
import { extractServerRecord, readCreatedRecordId } from './records';

// Workspace 7: project 1 with folder 10 (requests 1, 2, 3; child folder 11 with request 4) and
// folder 12; project 2 with folder 20.
const seed = () =>
  normalizeWorkspace({
    id: 7,
    name: 'W',
    projects: [
      {
        id: 1,
        name: 'P1',
        environments: [{ id: 5, name: 'host', value: 'h' }],
        folders: [
          {
            id: 10,
            name: 'F10',
            requests: [
              {
                id: 1,
                order: 0,
                name: 'r1',
                auth_type: 'bearer_token',
                auth: '{"token":"t"}',
                auth_send: 'header',
                body: '{\n  // note\n  "a": 1\n}',
              },
              {
                id: 2,
                order: 1,
                name: 'r2',
                examples: [
                  {
                    id: 50,
                    name: 'e',
                    response: '{"x":1}',
                    response_info:
                      '{"status":200,"message":"OK","headers":{},"timeMs":1,"sizeBytes":7,"contentType":"application/json"}',
                    status: '200',
                  },
                ],
              },
              { id: 3, order: 2, name: 'r3' },
            ],
            children: [{ id: 11, name: 'F11', requests: [{ id: 4, name: 'r4' }] }],
          },
          { id: 12, name: 'F12' },
        ],
      },
      { id: 2, name: 'P2', folders: [{ id: 20, name: 'F20' }] },
    ],
  });

let qc: QueryClient;
const tree = () => qc.getQueryData<Workspace>(workspaceQueryKey(7))!;
const folder = (id: number) => {
  const walk = (fs: Workspace['projects'][0]['folders']): Workspace['projects'][0]['folders'][0] | undefined => {
    for (const f of fs) {
      if (f.id === id) return f;
      const hit = walk(f.children);
      if (hit) return hit;
    }
    return undefined;
  };
  for (const p of tree().projects) {
    const hit = walk(p.folders);
    if (hit) return hit;
  }
  return undefined;
};
const requestIds = (fid: number) => folder(fid)!.requests.map((r) => r.id);

beforeEach(() => {
  qc = new QueryClient();
  qc.setQueryData(workspaceQueryKey(7), seed());
});

describe('the cached tree', () => {
  it('is only edited when cached for that workspace, and stays normalised', () => {
    qc.setQueryData(workspaceQueryKey(8), { ...seed(), id: 9 });
    updateCachedWorkspace(qc, 8, (t) => ({ ...t, name: 'changed' }));
    expect(qc.getQueryData<Workspace>(workspaceQueryKey(8))!.name).toBe('W');
    updateCachedWorkspace(qc, 7, (t) => ({ ...t, projects: [...t.projects, { id: '3' } as never] }));
    expect(tree().projects[2]).toMatchObject({ id: 3, name: '', folders: [] });
  });

  it('inserts folders at a root and under a parent, laying a known id over its entry', () => {
    addRootFolderToCache(qc, 7, '2', { id: '21', name: 'new' });
    expect(folder(21)).toMatchObject({ name: 'new', children: [], requests: [] });
    addRootFolderToCache(qc, 7, 1, { id: 10, name: 'renamed' });
    expect(folder(10)!.name).toBe('renamed');
    expect(requestIds(10)).toEqual([1, 2, 3]);
    addChildFolderToCache(qc, 7, 11, { id: 13, name: 'deep' });
    expect(folder(11)!.children.map((c) => c.id)).toEqual([13]);
  });

  it('upserts requests and removes records at any depth', () => {
    upsertRequestInCache(qc, 7, 10, { id: '9', name: 'r9', order: -1 });
    expect(requestIds(10)).toEqual([9, 1, 2, 3]);
    upsertRequestInCache(qc, 7, 10, { id: 2, name: 'r2b' });
    expect(folder(10)!.requests.find((r) => r.id === 2)).toMatchObject({ name: 'r2b', examples: [{ id: 50 }] });
    removeExampleFromCache(qc, 7, 2, '50');
    expect(folder(10)!.requests.find((r) => r.id === 2)!.examples).toEqual([]);
    removeRequestFromCache(qc, 7, 11, 4);
    expect(requestIds(11)).toEqual([]);
    removeFolderFromCache(qc, 7, 11);
    expect(folder(11)).toBeUndefined();
    expect(folder(10)).toBeDefined();
  });

  it('moves folders, requests and examples, and ignores unknown ones', () => {
    moveFolderInCache(qc, 7, 11, { projectId: 2 });
    expect(tree().projects[1].folders.map((f) => f.id)).toEqual([20, 11]);
    moveFolderInCache(qc, 7, 11, { parentFolderId: 12 });
    expect(folder(12)!.children.map((f) => f.id)).toEqual([11]);
    const before = tree();
    moveFolderInCache(qc, 7, 99, { projectId: 1 });
    expect(tree()).toEqual(before);

    moveRequestInCache(qc, 7, 3, 20);
    expect(requestIds(10)).toEqual([1, 2]);
    expect(folder(20)!.requests[0]).toMatchObject({ id: 3, folder_id: 20 });

    moveExampleInCache(qc, 7, 50, 2, 3);
    expect(folder(20)!.requests[0].examples!.map((e) => e.id)).toEqual([50]);
    expect(findRequestLocation(tree(), 3)).toMatchObject({ projectIndex: 1, folder: { id: 20 } });
  });

  it.each([
    ['a request to an unknown folder', () => moveRequestInCache(qc, 7, 3, 99)],
    ['a folder to an unknown project', () => moveFolderInCache(qc, 7, 11, { projectId: 99 })],
    ['a folder under an unknown parent', () => moveFolderInCache(qc, 7, 11, { parentFolderId: 99 })],
    ['a folder into its own child', () => moveFolderInCache(qc, 7, 10, { parentFolderId: 11 })],
    ['a folder into itself', () => moveFolderInCache(qc, 7, 10, { parentFolderId: 10 })],
    ['an update naming an unknown folder', () => applyRequestUpdateInCache(qc, 7, 2, { folder_id: 99, name: 'x' })],
    ['an update with an unknown target', () => applyRequestUpdateInCache(qc, 7, 2, { name: 'x' }, 99)],
    ['an unknown request', () => moveRequestInCache(qc, 7, 98, 12)],
    ['an example the request does not hold', () => moveExampleInCache(qc, 7, 99, 2, 3)],
  ])('a move of %s changes nothing', (_name, edit) => {
    const before = tree();
    edit();
    expect(tree()).toEqual(before);
  });

  it('reads the other spellings of an incoming folder over a cached one, keeping what it omits', () => {
    addRootFolderToCache(qc, 7, 1, { id: 10, sub_folders: [{ id: 14, name: 'sub' }] });
    expect(folder(10)!.children.map((c) => c.id)).toEqual([14]);
    expect(requestIds(10)).toEqual([1, 2, 3]);
    addRootFolderToCache(qc, 7, 1, { id: '10', items: [{ id: 8, name: 'r8' }] });
    expect(requestIds(10)).toEqual([8]);
    expect(folder(10)!.children.map((c) => c.id)).toEqual([14]);
    expect(folder(10)!.name).toBe('F10');
    addChildFolderToCache(qc, 7, 10, { id: 14, name: 'sub2', children: [] });
    expect(folder(14)).toMatchObject({ name: 'sub2', children: [] });
  });

  it('reads the other spellings of an incoming request over a cached one, keeping what it omits', () => {
    upsertRequestInCache(qc, 7, 10, { id: 3, folder_id: 10, url: 'http://a' });
    upsertRequestInCache(qc, 7, 10, { id: 3, folderId: '12', name: 'r3b' });
    const r3 = folder(10)!.requests.find((r) => r.id === 3)!;
    expect(r3).toMatchObject({ folder_id: 12, name: 'r3b', order: 2, url: 'http://a' });
    expect(requestIds(10)).toEqual([1, 2, 3]);
    upsertRequestInCache(qc, 7, 10, { id: 2, examples: [] });
    expect(folder(10)!.requests.find((r) => r.id === 2)!.examples).toEqual([]);
  });

  it('applies a request order and gives the previous one', () => {
    expect(applyRequestOrderInCache(qc, 7, 10, [3, 1, 77])).toEqual([1, 2, 3]);
    expect(folder(10)!.requests.map((r) => [r.id, r.order])).toEqual([
      [3, 0],
      [1, 1],
      [2, 2],
    ]);
    expect(applyRequestOrderInCache(qc, 7, 99, [1])).toBeUndefined();
  });

  it.each([
    ['first onto third', 1, 3, [2, 3, 1, 4]],
    ['fourth onto second', 4, 2, [1, 4, 2, 3]],
    ['onto itself', 2, 2, [1, 2, 3, 4]],
    ['unknown id', 9, 2, [1, 2, 3, 4]],
  ])('reorderRequestIds: %s', (_name, moved, target, expected) => {
    const requests = [1, 2, 3, 4].map((id) => ({ id, order: id }));
    expect(reorderRequestIds(requests, moved, target)).toEqual(expected);
  });
});

describe('content and auth predicates', () => {
  it.each([
    [undefined, false],
    [null, false],
    ['', false],
    [' \n', false],
    ['x', true],
    [[], false],
    [[0], true],
    [{}, false],
    [{ a: null }, true],
    [0, true],
    [false, true],
  ])('hasContent(%j) is %s', (value, expected) => {
    expect(hasContent(value)).toBe(expected);
  });

  it.each([
    [null, true],
    ['', true],
    [' None ', true],
    ['NO_AUTH', true],
    ['noauth', true],
    ['null', true],
    ['bearer_token', false],
    [undefined, false],
  ])('authTypeIsNone(%j) is %s', (value, expected) => {
    expect(authTypeIsNone(value)).toBe(expected);
  });
});

describe('request updates', () => {
  const cachedRequest = () => seed().projects[0].folders[0].requests[1];

  it.each([
    ['an empty incoming list keeps the cached examples', { examples: [] }, [50]],
    ['an absent list keeps the cached examples', {}, [50]],
    ['a list with entries replaces them', { examples: [{ id: 51 }] }, [51]],
  ])('examples: %s', (_name, incoming, ids) => {
    expect(mergeCachedRequest(cachedRequest(), { id: 2, ...incoming }).examples!.map((e) => e.id)).toEqual(ids);
  });

  it('takes headers and params that the record brings, and keeps those it omits', () => {
    const cached = { ...cachedRequest(), headers: '[{"key":"A"}]', params: '[{"key":"p"}]' };
    expect(mergeCachedRequest(cached, { id: 2 })).toMatchObject({ headers: cached.headers, params: cached.params });
    expect(mergeCachedRequest(cached, { id: 2, headers: '[]', params: null })).toMatchObject({
      headers: '[]',
      params: null,
    });
  });

  it('keeps the record as it is when the sent body is blank', () => {
    expect(reconcileSavedRequest({ body: '   ' }, { id: 1, body: '{"a":1}' })).toEqual({ id: 1, body: '{"a":1}' });
  });

  it('keeps commented JSON and a credential the echo drops, and clears auth for "none"', () => {
    applyRequestUpdateInCache(qc, 7, 1, { id: 1, body: '{"a":1}', auth_type: 'bearer_token', auth: '' });
    const r1 = folder(10)!.requests.find((r) => r.id === 1)!;
    expect(r1.body).toContain('// note');
    expect(r1.auth).toBe('{"token":"t"}');
    applyRequestUpdateInCache(qc, 7, 1, { id: 1, auth_type: 'none' });
    expect(folder(10)!.requests.find((r) => r.id === 1)).toMatchObject({
      auth_type: null,
      auth: null,
      auth_send: null,
    });
  });

  // Request 1 is cached with the bearer token "t" sent as a header.
  it.each([
    ['another token', { auth_type: 'bearer_token', auth: '{"token":"t2"}', auth_send: 'header' }],
    [
      'another kind of credential',
      { auth_type: 'basic_auth', auth: '{"username":"u","password":"p"}', auth_send: null },
    ],
    ['the same token sent another way', { auth_type: 'bearer_token', auth: '{"token":"t"}', auth_send: 'query' }],
  ])('a newer copy that brings its own usable credential wins: %s', (_name, incoming) => {
    applyRequestUpdateInCache(qc, 7, 1, { id: 1, ...incoming });
    expect(folder(10)!.requests.find((r) => r.id === 1)).toMatchObject(incoming);
  });

  it('moves a request to the folder of the record first', () => {
    applyRequestUpdateInCache(qc, 7, 2, { id: 2, folder_id: '12', name: 'moved' });
    expect(requestIds(10)).toEqual([1, 3]);
    expect(folder(12)!.requests[0]).toMatchObject({ id: 2, name: 'moved', examples: [{ id: 50 }] });
  });

  it('reconciles a saved request with what was sent', () => {
    const sent = { body: '{ /* c */ "a": 1 }', auth_type: 'basic_auth', auth: '{"username":"u","password":"p"}' };
    expect(
      reconcileSavedRequest(sent, { id: 1, body: '{"a":1}', auth_type: 'basic_auth', auth: '', auth_send: 'header' }),
    ).toEqual({
      id: 1,
      body: '{ /* c */ "a": 1 }',
      auth_type: 'basic_auth',
      auth: '{"username":"u","password":"p"}',
      auth_send: 'header',
    });
  });
});

describe('examples', () => {
  const cached = seed().projects[0].folders[0].requests[1].examples![0];

  it('rewrites the stored response to a new status that comes alone', () => {
    const merged = mergeExampleRecord(cached, { id: 50, name: 'e', status: 404 });
    expect(merged.status).toBe('404');
    expect(JSON.parse(String(merged.response_info))).toMatchObject({ status: 404, message: 'Not Found' });
    expect(merged.response).toBe('{"x":1}');
  });

  it('keeps the stored response for a status that is no status, and reads an absent URL as empty', () => {
    const withUrl = { ...cached, url: 'http://cached' };
    for (const status of [0, '0', '', null]) {
      const merged = mergeExampleRecord(withUrl, { id: 50, name: 'e', status });
      expect(JSON.parse(String(merged.response_info)).status, String(status)).toBe(200);
      expect(merged.status).toBe('200');
      expect(merged.url).toBe('');
    }
  });

  it('takes a stored response that the incoming record brings', () => {
    const info = '{"status":201,"message":"Created","headers":{},"timeMs":2,"sizeBytes":2,"contentType":"text/plain"}';
    const merged = mergeExampleRecord(cached, { id: 50, name: 'e2', response: 'ok', response_info: info, body: '{}' });
    expect(merged).toMatchObject({ name: 'e2', status: '201', response: 'ok', response_info: info, body: '{}' });
  });

  it('upserts into the tree by merging, and resolves the active example', () => {
    upsertExampleInCache(qc, 7, 2, { id: '50', name: 'renamed' });
    const e = folder(10)!.requests.find((r) => r.id === 2)!.examples![0];
    expect(e).toMatchObject({ id: 50, name: 'renamed', response: '{"x":1}', status: '200' });
    upsertExampleInCache(qc, 7, 2, { id: 51, name: 'new' });
    expect(
      folder(10)!
        .requests.find((r) => r.id === 2)!
        .examples!.map((x) => x.id),
    ).toEqual([50, 51]);
    expect(resolveActiveExample(50, undefined, undefined)).toBeUndefined();
    expect(resolveActiveExample(50, { id: 50, status: '0', response_info: '{"status":201}' }, undefined)?.status).toBe(
      '201',
    );
  });
});

describe('lookups and small edits', () => {
  it('locates folders, renames them, finds the project of a variable and edits variables', () => {
    expect(locateFolder(tree(), 10)).toEqual({ projectId: 1 });
    expect(locateFolder(tree(), '11')).toEqual({ projectId: 1, parentFolderId: 10 });
    expect(locateFolder(tree(), 99)).toBeUndefined();
    renameFolderInCache(qc, 7, 11, 'R');
    expect(folder(11)!.name).toBe('R');
    expect(findProjectOfEnvironment(tree().projects, '5')).toBe(1);
    updateProjectEnvironments(qc, 7, 2, (old) => [...old, { id: '6', name: 'n', value: 'v' }]);
    expect(tree().projects[1].environments).toEqual([{ id: 6, name: 'n', value: 'v' }]);
  });

  it.each([
    ['a record as data', { status: true, data: { id: '3', name: 'x' } }, 3],
    ['JSON text holding a request', '{"request":{"id":"15"}}', 15],
    ['an original wrapper', { original: { data: { id: 8 } } }, 8],
    ['nothing usable', { data: { name: 'x' } }, undefined],
    ['id zero', { data: { id: 0 } }, undefined],
  ])('readCreatedRecordId: %s', (_name, answer, expected) => {
    expect(readCreatedRecordId(answer)).toBe(expected);
  });

  it('extracts the record of an answer that holds only an original with data', () => {
    expect(extractServerRecord({ original: { data: { id: 4, name: 'o' } } })).toEqual({ id: 4, name: 'o' });
  });
});
