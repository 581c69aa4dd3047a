import { joinApiUrl } from './apiBaseUrl';
import {
  CloudHttpError,
  type ClientReply,
  type RequestConfig,
  flattenRequestHeaders,
  isSuccessStatus,
  replyData,
  serializeRequestBody,
} from './httpTypes';

/**
 * The transport of a plain browser (development and unit tests). A network failure rejects with
 * a plain text, as the native transport does, so both read the same way afterwards.
 */
export async function webTransport(config: RequestConfig): Promise<ClientReply> {
  const url = joinApiUrl(config.baseURL ?? '', config.url);
  const method = (config.method ?? 'get').toUpperCase();
  const body = serializeRequestBody(config.data);
  let res: Response;
  try {
    res = await fetch(url, {
      method,
      headers: flattenRequestHeaders(config.headers),
      body: method === 'GET' || method === 'HEAD' ? undefined : (body ?? undefined),
    });
  } catch (e) {
    throw `NetworkError: ${e instanceof Error ? e.message : String(e)}`;
  }
  const text = await res.text().catch(() => '');
  const headers: Record<string, string> = {};
  res.headers.forEach((value, name) => {
    headers[name] = value;
  });
  const reply: ClientReply = {
    data: replyData(res.headers.get('content-type'), text),
    status: res.status,
    statusText: res.statusText,
    headers,
    config,
    request: {},
  };
  if (!isSuccessStatus(reply.status)) throw new CloudHttpError(reply);
  return reply;
}
