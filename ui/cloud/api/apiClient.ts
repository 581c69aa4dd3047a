import { isDesktopShell } from '../../base/native';
import { endSession } from '../session/endSession';
import { getMemberToken } from '../session/memberSession';
import { apiBaseUrl } from './apiBaseUrl';
import {
  type ClientReply,
  type HeaderValue,
  type RequestConfig,
  type Transport,
  isCloudHttpError,
  parseTextData,
} from './httpTypes';
import { nativeHttpAdapter } from './nativeHttpAdapter';
import { webTransport } from './webTransport';

type RequestInterceptor = (config: RequestConfig) => RequestConfig;
type ErrorInterceptor = (error: unknown) => unknown;

export type ApiClient = {
  readonly baseURL: string;
  transport: Transport;
  readonly interceptors: {
    request: RequestInterceptor[];
    responseError: ErrorInterceptor[];
  };
  request(config: Omit<RequestConfig, 'headers'> & { headers?: Record<string, HeaderValue> }): Promise<ClientReply>;
  get(path: string): Promise<ClientReply>;
  post(path: string, body?: unknown): Promise<ClientReply>;
  patch(path: string, body?: unknown): Promise<ClientReply>;
  delete(path: string): Promise<ClientReply>;
};

const DEFAULT_HEADERS: Record<string, string> = {
  Accept: 'application/json, text/plain, */*',
  'Content-Type': 'application/json',
};

export function createApiClient(baseURL: string, transport: Transport): ApiClient {
  const client: ApiClient = {
    baseURL,
    transport,
    interceptors: { request: [], responseError: [] },
    async request(call) {
      let config: RequestConfig = {
        ...call,
        baseURL,
        headers: { ...DEFAULT_HEADERS, ...(call.headers ?? {}) },
      };
      for (const step of client.interceptors.request) config = step(config);
      try {
        const reply = await client.transport(config);
        return { ...reply, data: parseTextData(reply.data) };
      } catch (e) {
        if (isCloudHttpError(e)) e.response.data = parseTextData(e.response.data);
        let failure: unknown = e;
        for (const step of client.interceptors.responseError) failure = step(failure);
        throw failure;
      }
    },
    get: (path) => client.request({ method: 'get', url: path }),
    post: (path, body) => client.request({ method: 'post', url: path, data: body }),
    patch: (path, body) => client.request({ method: 'patch', url: path, data: body }),
    delete: (path) => client.request({ method: 'delete', url: path }),
  };
  return client;
}

export function bearerInterceptor(config: RequestConfig): RequestConfig {
  const token = getMemberToken();
  if (!token) return config;
  const headers = { ...config.headers };
  for (const name of Object.keys(headers)) {
    if (name.toLowerCase() === 'authorization') delete headers[name];
  }
  headers.Authorization = `Bearer ${token}`;
  return { ...config, headers };
}

export function unauthorizedInterceptor(error: unknown): unknown {
  if (isCloudHttpError(error) && error.response.status === 401) {
    endSession({ reason: 'unauthorized', skipRedirect: (error.config.url ?? '').includes('/login') });
  }
  return error;
}

/** The one client of every cloud call. The transport is chosen once, when this module loads. */
export const apiClient: ApiClient = createApiClient(apiBaseUrl, isDesktopShell() ? nativeHttpAdapter : webTransport);
apiClient.interceptors.request.push(bearerInterceptor);
apiClient.interceptors.responseError.push(unauthorizedInterceptor);
