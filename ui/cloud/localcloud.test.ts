// The cloud client against the real loopback stand-in, through the web transport: sign-in,
// endpoints, normalisers and cache edits on live answers, error texts and the 401 rule.
import { QueryClient } from '@tanstack/react-query';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import type { Workspace } from '../model/types';

const port = vi.hoisted(() => 21000 + (process.pid % 20000));
vi.mock('./api/apiBaseUrl', async (original) => {
  const real = await original<typeof import('./api/apiBaseUrl')>();
  return { ...real, apiBaseUrl: `http://127.0.0.1:${port}/api/users` };
});
vi.mock('../base/native', () => ({ isDesktopShell: () => false, invoke: vi.fn() }));

import { LocalCloud } from '../../localcloud/server';
import * as api from './api/endpoints';
import { createApiClient } from './api/apiClient';
import { apiErrorMessage, callApi } from './api/envelope';
import { webTransport } from './api/webTransport';
import { addRootFolderToCache, applyRequestUpdateInCache, upsertRequestInCache } from './query/cacheEdits';
import { workspaceQueryKey } from './query/queryKeys';
import { extractServerRecord, readCreatedRecordId } from './query/records';
import { getMemberToken, hasStoredSession } from './session/memberSession';
import { useSessionExpiredStore } from './session/sessionExpiredStore';
import { fetchMemberInfo, sendLoginCode, verifyLoginCode } from './session/signIn';

let cloud: LocalCloud;
const MOBILE = '09125550000';

beforeAll(async () => {
  cloud = new LocalCloud({ port, controlPort: 0, log: () => {} });
  await cloud.listen();
});
afterAll(async () => {
  await cloud.close();
});

describe('against localcloud', () => {
  let workspaceId = 0;

  it('signs in with the printed code', async () => {
    expect((await sendLoginCode('123')).fieldErrors?.mobile).toBeTruthy();
    const sent = await sendLoginCode(MOBILE);
    expect(sent.status).toBe(true);
    const bad = await verifyLoginCode(MOBILE, '99999x');
    expect(bad.status).toBe(false);
    expect(bad.fieldErrors?.code).toBeTruthy();
    const ok = await verifyLoginCode(MOBILE, cloud.store.lastCodes.get(MOBILE)!);
    expect(ok.status).toBe(true);
    expect(ok.data?.is_new).toBe(true);
    expect(hasStoredSession()).toBe(true);
    expect((await fetchMemberInfo()).data).toEqual({ mobile: MOBILE });
  });

  it('loads the list and a normalised tree, and edits the cache with live answers', async () => {
    const list = await api.fetchWorkspaces();
    workspaceId = Number(list?.workspaces?.[0].id);
    expect(list?.invited_workspaces).toEqual([]);
    const qc = new QueryClient();
    const tree = (await api.fetchWorkspace(workspaceId)) as Workspace;
    qc.setQueryData(workspaceQueryKey(workspaceId), tree);
    const project = tree.projects[0];
    expect(project.folders[0].requests[0].examples).toEqual([]);

    const folderAnswer = await api.createFolder(project.id, 'Orders');
    addRootFolderToCache(qc, workspaceId, project.id, extractServerRecord(folderAnswer));
    const folderId = readCreatedRecordId(folderAnswer)!;
    const created = await api.createRequest(folderId, {
      name: 'List',
      method: 'GET',
      url: 'http://x/{{id}}',
      params: '[]',
      headers: '[]',
      body_type: 'none',
      body: '',
    });
    upsertRequestInCache(qc, workspaceId, folderId, extractServerRecord(created));
    const requestId = readCreatedRecordId(created)!;
    const saved = await api.updateRequest(folderId, requestId, { name: 'List all' });
    applyRequestUpdateInCache(qc, workspaceId, requestId, extractServerRecord(saved)!);

    const cached = qc.getQueryData<Workspace>(workspaceQueryKey(workspaceId))!;
    const reloaded = (await api.fetchWorkspace(workspaceId)) as Workspace;
    const strip = (w: Workspace) =>
      w.projects.map((p) =>
        p.folders.map((f) => ({ id: f.id, name: f.name, requests: f.requests.map((r) => [r.id, r.name, r.url]) })),
      );
    expect(strip(cached)).toEqual(strip(reloaded));

    const example = await api.createExample(requestId, { name: 'OK', response: '{}', response_info: '{"status":200}' });
    expect(example).toMatchObject({ name: 'OK', status: '200' });
    const exported = (await api.exportProject(workspaceId, project.id)) as { info: { name: string } };
    expect(exported.info.name).toBe(project.name);
  });

  it('shows the envelope texts of a refused call and of an injected server error', async () => {
    const tree = (await api.fetchWorkspace(workspaceId)) as Workspace;
    const refused = await api.createFolder(tree.projects[0].id, ' ').catch((e) => e);
    expect(apiErrorMessage(refused)).toBe('The name field is required.');
    cloud.faults.rest.push({
      id: 99,
      method: 'GET',
      path: /^\/workspaces$/,
      status: 500,
      body: { status: false, message: 'Maintenance' },
      times: 1,
    });
    expect(apiErrorMessage(await api.fetchWorkspaces().catch((e) => e))).toBe('Maintenance');
  });

  it('reads a web transport failure as "Network error"', async () => {
    const closed = createApiClient('http://127.0.0.1:9/api/users', webTransport);
    expect(apiErrorMessage(await callApi(closed.get('/workspaces')).catch((e) => e))).toBe('Network error');
  });

  it('ends the session on a 401 and opens the dialog', async () => {
    cloud.rest.revokedTokens.add(getMemberToken()!);
    const failed = await api.fetchWorkspaces().catch((e) => e);
    expect(failed.httpStatus).toBe(401);
    expect(hasStoredSession()).toBe(false);
    expect(useSessionExpiredStore.getState().isOpen).toBe(true);
  });
});
