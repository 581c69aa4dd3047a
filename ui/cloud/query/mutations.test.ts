import { MutationObserver, QueryClient } from '@tanstack/react-query';
import { beforeEach, describe, expect, it, vi } from 'vitest';

const api = vi.hoisted(() => ({ updateRequest: vi.fn(), updateExample: vi.fn(), createProject: vi.fn() }));
vi.mock('../api/endpoints', () => api);

import type { Workspace } from '../../model/types';
import { normalizeWorkspace } from '../api/normalizers';
import {
  createProjectMutation,
  INVALID_REQUEST_ID_MESSAGE,
  updateExampleMutation,
  updateRequestMutation,
} from './mutations';
import { exampleQueryKey, workspaceQueryKey } from './queryKeys';

let qc: QueryClient;
const request = () => qc.getQueryData<Workspace>(workspaceQueryKey(7))!.projects[0].folders[0].requests[0];

beforeEach(() => {
  qc = new QueryClient();
  Object.values(api).forEach((f) => f.mockReset());
  qc.setQueryData(
    workspaceQueryKey(7),
    normalizeWorkspace({
      id: 7,
      projects: [
        {
          id: 1,
          folders: [{ id: 10, requests: [{ id: 3, name: 'r', examples: [{ id: 30, name: 'e' }] }] }, { id: 11 }],
        },
      ],
    }),
  );
});

// eslint-disable-next-line @typescript-eslint/no-explicit-any
function run(options: any, variables: unknown) {
  return new MutationObserver(qc, options).mutate(variables as never);
}

describe('mutations', () => {
  it.each([0, -1, 2.5, '3'])('refuses request id %j without a call', async (requestId) => {
    await expect(run(updateRequestMutation(qc, 7), { folderId: 10, requestId, fields: { name: 'x' } })).rejects.toThrow(
      INVALID_REQUEST_ID_MESSAGE,
    );
    expect(api.updateRequest).not.toHaveBeenCalled();
  });

  it('refuses a bound call without a workspace', async () => {
    await expect(run(createProjectMutation(qc, null), { name: 'p', color: '#fff' })).rejects.toThrow(
      'No workspace selected',
    );
    expect(api.createProject).not.toHaveBeenCalled();
  });

  it('saves a request: commented body kept, moved by the sent folder', async () => {
    api.updateRequest.mockResolvedValue({ id: 3, name: 'r2', body: '{"a":1}', folder_id: 11 });
    await run(updateRequestMutation(qc, 7), {
      folderId: 10,
      requestId: 3,
      fields: { body: '{ // c\n"a":1}', folder_id: 11 },
    });
    const tree = qc.getQueryData<Workspace>(workspaceQueryKey(7))!;
    expect(tree.projects[0].folders[0].requests).toEqual([]);
    expect(tree.projects[0].folders[1].requests[0]).toMatchObject({ id: 3, name: 'r2', body: '{ // c\n"a":1}' });
  });

  it('saves an example into the tree and its detail, and moves one without a record', async () => {
    api.updateExample.mockResolvedValueOnce({ id: 30, name: 'e2', response: 'srv' });
    await run(updateExampleMutation(qc, 7), { requestId: 3, exampleId: 30, fields: { name: 'e2', response: 'sent' } });
    expect(request().examples![0]).toMatchObject({ id: 30, name: 'e2', response: 'sent' });
    expect(qc.getQueryData(exampleQueryKey(3, 30))).toMatchObject({ name: 'e2', response: 'sent' });

    qc.setQueryData(
      workspaceQueryKey(7),
      normalizeWorkspace({
        id: 7,
        projects: [{ id: 1, folders: [{ id: 10, requests: [{ id: 3, examples: [{ id: 30 }] }, { id: 4 }] }] }],
      }),
    );
    api.updateExample.mockResolvedValueOnce(null);
    await run(updateExampleMutation(qc, 7), { requestId: 3, exampleId: 30, fields: { request_id: 4 } });
    const reqs = qc.getQueryData<Workspace>(workspaceQueryKey(7))!.projects[0].folders[0].requests;
    expect(reqs.map((r) => r.examples!.map((e) => e.id))).toEqual([[], [30]]);
  });
});
