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

const loading: WorkspaceListState = { isFetched: false, isPending: true, isError: false, error: null, data: undefined };
const loaded = (data: WorkspaceListState['data']): WorkspaceListState => ({
  isFetched: true,
  isPending: false,
  isError: false,
  error: null,
  data,
});
const failed = (error: unknown): WorkspaceListState => ({
  isFetched: true,
  isPending: false,
  isError: true,
  error,
  data: undefined,
});
const refetching: WorkspaceListState = {
  isFetched: true,
  isPending: true,
  isError: false,
  error: null,
  data: undefined,
};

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
      failed(new ApiError({ status: false, message: 'Network error' })),
      { redirectToLogin: false, bootstrapping: false, showLoadError: true, pollEmptyList: true },
    ],
    [
      'session, 500 reply',
      true,
      false,
      failed(new CloudHttpError(reply(500))),
      { redirectToLogin: false, bootstrapping: false, showLoadError: true, pollEmptyList: true },
    ],
    [
      'session, 401 envelope',
      true,
      false,
      failed(new ApiError({ status: false }, 401)),
      { redirectToLogin: false, bootstrapping: false, showLoadError: false, pollEmptyList: true },
    ],
    [
      'session, 401 reply',
      true,
      false,
      failed(new CloudHttpError(reply(401))),
      { redirectToLogin: false, bootstrapping: false, showLoadError: false, pollEmptyList: true },
    ],
    [
      'session, failure while dialog open',
      true,
      true,
      failed(new Error('x')),
      { redirectToLogin: false, bootstrapping: false, showLoadError: false, pollEmptyList: true },
    ],
  ];
  it.each(cases)('%s', (_name, hasSession, sessionExpiredOpen, list, expected) => {
    expect(homeRouteState({ hasSession, sessionExpiredOpen, list })).toEqual(expected);
  });
});
