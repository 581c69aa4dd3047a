import { describe, expect, it } from 'vitest';
import { ApiError } from '../../cloud/api/envelope';
import { CloudHttpError, type ClientReply } from '../../cloud/api/httpTypes';
import { homeRouteState, type WorkspaceListState } from './homeRouteState';

const reply = (status: number) =>
  ({
    data: '',
    status,
    statusText: '',
    headers: {},
    config: { url: '/workspaces', headers: {} },
    request: {},
  }) as ClientReply;

const loading: WorkspaceListState = {
  isFetched: false,
  isPending: true,
  isError: false,
  error: null,
  errorUpdateCount: 0,
  data: undefined,
};
const loaded = (data: WorkspaceListState['data'], errorUpdateCount = 0): WorkspaceListState => ({
  isFetched: true,
  isPending: false,
  isError: false,
  error: null,
  errorUpdateCount,
  data,
});
const failed = (error: unknown, errorUpdateCount = 1): WorkspaceListState => ({
  isFetched: true,
  isPending: false,
  isError: true,
  error,
  errorUpdateCount,
  data: undefined,
});
// Fetched once and failed, now fetched again: the fetch has cleared the error.
const refetching: WorkspaceListState = {
  isFetched: true,
  isPending: true,
  isError: false,
  error: null,
  errorUpdateCount: 1,
  data: undefined,
};
const down = new ApiError({ status: false, message: 'Network error' });

const one = { workspaces: [{ id: 1 }], invited_workspaces: [] };
const invitedOnly = { workspaces: [], invited_workspaces: [{ id: 2 }] };

describe('home route', () => {
  const cases: [
    string,
    boolean,
    boolean,
    WorkspaceListState,
    { redirectToLogin: boolean; bootstrapping: boolean; showLoadError: boolean; pollEmptyList: boolean },
  ][] = [
    [
      'no session',
      false,
      false,
      loading,
      { redirectToLogin: true, bootstrapping: false, showLoadError: false, pollEmptyList: false },
    ],
    [
      'no session, dialog open',
      false,
      true,
      loading,
      { redirectToLogin: false, bootstrapping: false, showLoadError: false, pollEmptyList: false },
    ],
    [
      'session, list loading',
      true,
      false,
      loading,
      { redirectToLogin: false, bootstrapping: true, showLoadError: false, pollEmptyList: false },
    ],
    [
      'session, fetched but pending again',
      true,
      false,
      refetching,
      { redirectToLogin: false, bootstrapping: true, showLoadError: false, pollEmptyList: false },
    ],
    [
      'session, one workspace',
      true,
      false,
      loaded(one),
      { redirectToLogin: false, bootstrapping: false, showLoadError: false, pollEmptyList: false },
    ],
    [
      'session, invited only',
      true,
      false,
      loaded(invitedOnly),
      { redirectToLogin: false, bootstrapping: false, showLoadError: false, pollEmptyList: false },
    ],
    [
      'session, both lists empty',
      true,
      false,
      loaded({ workspaces: [], invited_workspaces: [] }),
      { redirectToLogin: false, bootstrapping: false, showLoadError: false, pollEmptyList: true },
    ],
    [
      'session, both lists missing',
      true,
      false,
      loaded({}),
      { redirectToLogin: false, bootstrapping: false, showLoadError: false, pollEmptyList: true },
    ],
    [
      'session, network failure',
      true,
      false,
      failed(down),
      { redirectToLogin: false, bootstrapping: false, showLoadError: true, pollEmptyList: false },
    ],
    [
      'session, 500 reply',
      true,
      false,
      failed(new CloudHttpError(reply(500))),
      { redirectToLogin: false, bootstrapping: false, showLoadError: true, pollEmptyList: false },
    ],
    [
      'session, 401 envelope',
      true,
      false,
      failed(new ApiError({ status: false }, 401)),
      { redirectToLogin: false, bootstrapping: false, showLoadError: false, pollEmptyList: false },
    ],
    [
      'session, 401 reply',
      true,
      false,
      failed(new CloudHttpError(reply(401))),
      { redirectToLogin: false, bootstrapping: false, showLoadError: false, pollEmptyList: false },
    ],
    [
      'session, failure while dialog open',
      true,
      true,
      failed(new Error('x')),
      { redirectToLogin: false, bootstrapping: false, showLoadError: false, pollEmptyList: false },
    ],
  ];
  it.each(cases)('%s', (_name, hasSession, sessionExpiredOpen, list, expected) => {
    const { loadError, ...rest } = homeRouteState({ hasSession, sessionExpiredOpen, list });
    expect({ ...rest, showLoadError: loadError !== null }).toEqual(expected);
  });

  // After a failure: what a refetch shows, by who asked for it ("Try again" at failure count 1).
  const afterFailure: [string, WorkspaceListState, number | null, { bootstrapping: boolean; loadError: unknown }][] = [
    ['a refetch nobody asked for keeps the screen', refetching, null, { bootstrapping: false, loadError: down }],
    ['"Try again" shows the loading state at once', failed(down, 1), 1, { bootstrapping: true, loadError: null }],
    ['while the list is fetched again', refetching, 1, { bootstrapping: true, loadError: null }],
    ['a new failure shows the screen again', failed(down, 2), 1, { bootstrapping: false, loadError: down }],
    [
      'the list that answers shows the workspace',
      loaded({ workspaces: [{ id: 1 }] }, 1),
      1,
      { bootstrapping: false, loadError: null },
    ],
  ];
  it.each(afterFailure)('after a failure: %s', (_name, list, retriedAt, expected) => {
    const state = homeRouteState({ hasSession: true, sessionExpiredOpen: false, list, lastFailure: down, retriedAt });
    expect({ bootstrapping: state.bootstrapping, loadError: state.loadError }).toEqual(expected);
    expect(state.pollEmptyList).toBe(false);
  });
});
