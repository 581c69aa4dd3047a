// Shapes of the cloud records (snake_case, as the service sends them after normalising) and of the
// editor model built from them. Records keep every member the service sends, hence the index
// signatures; members whose stored form varies between old and new records are typed `unknown`
// and read through the tolerant readers of this folder.

/** An id as it arrives: a number after normalising, else the received text. Compare with `idsEqual`. */
export type RecordId = number | string;

/** A row inside the JSON text of `params`, `headers` or a form `body`, as the writer emits it. */
export interface KeyValueRecord {
  key: string;
  value: string;
  /** Form-body rows only. */
  type?: 'text' | 'file';
  disabled: boolean;
  /** 1-based position among the rows written. */
  order: number;
  status: 0 | 1;
  /** The trimmed comment, present only when it is not blank. */
  description?: string;
}

export interface EnvironmentVariable {
  id: RecordId;
  name: string;
  value: string;
  [member: string]: unknown;
}

export interface ExampleRecord {
  id: RecordId;
  request_id?: RecordId | null;
  name?: string;
  method?: string;
  url?: string;
  /** Status code as text; absent when the service has none. */
  status?: string | number;
  /** JSON text of `KeyValueRecord` rows (older records may hold the parsed list). */
  params?: unknown;
  headers?: unknown;
  body_type?: string | null;
  body?: unknown;
  /** The stored response body text. */
  response?: unknown;
  /** JSON text of `ExampleResponseInfo`. */
  response_info?: unknown;
  [member: string]: unknown;
}

export interface RequestRecord {
  id: RecordId;
  folder_id?: number | null;
  order?: number | string;
  name?: string;
  method?: string;
  url?: string;
  /** JSON text of `KeyValueRecord` rows. */
  params?: unknown;
  headers?: unknown;
  body_type?: string | null;
  body?: unknown;
  auth_type?: string | null;
  /** JSON text of the credential object. */
  auth?: unknown;
  auth_send?: string | null;
  examples?: ExampleRecord[];
  [member: string]: unknown;
}

export interface Folder {
  id: RecordId;
  name: string;
  children: Folder[];
  requests: RequestRecord[];
  [member: string]: unknown;
}

export interface Project {
  id: RecordId;
  name: string;
  color: unknown;
  environments: EnvironmentVariable[];
  folders: Folder[];
  [member: string]: unknown;
}

export interface Workspace {
  id: RecordId;
  slug: string;
  name: string;
  environments: EnvironmentVariable[];
  projects: Project[];
  [member: string]: unknown;
}

export interface WorkspaceListEntry {
  id: RecordId;
  slug: string;
  name: string;
  created_at: string;
  [member: string]: unknown;
}

/** A response as the viewer keeps it (tabs, saved examples, the display store). */
export interface StoredResponseInfo {
  status: number;
  statusText: string;
  ok: boolean;
  timeMs: number;
  sizeBytes: number;
  headers: Record<string, string>;
  body: string;
  contentType: string;
}

/** The object inside an example's `response_info` text, members in written order. */
export interface ExampleResponseInfo {
  status: number;
  message: string;
  headers: Record<string, string>;
  timeMs: number;
  sizeBytes: number;
  contentType: string;
}

/** The stored pair of an example's response. */
export interface StoredResponsePair {
  response: string;
  response_info: string;
}

// ---- Editing model ----

export type BodyType = 'none' | 'json' | 'multipart' | 'form_urlencoded';
export type AuthType = 'none' | 'bearer' | 'basic' | 'apikey';
export type HttpMethod = 'GET' | 'POST' | 'PUT' | 'PATCH' | 'DELETE' | 'HEAD' | 'OPTIONS';

export interface KeyValueRow {
  /** A client id; never sent. */
  id: string;
  key: string;
  value: string;
  enabled: boolean;
  comment?: string;
}

export interface BodyFieldRow extends KeyValueRow {
  fieldType: 'text' | 'file';
  /** Local path of a picked file; never written to the service, not kept across restarts. */
  filePath?: string;
}

export interface RequestAuthFields {
  authType: AuthType;
  authToken: string;
  authUsername?: string;
  authPassword?: string;
  authApiKeyName?: string;
  authApiKey?: string;
}

export interface RequestModel extends RequestAuthFields {
  /** "srv:<id>" for a saved request, "ex:<id>" for an example, else a client id. */
  id: string;
  type: 'request';
  name: string;
  method: string;
  url: string;
  params: KeyValueRow[];
  headers: KeyValueRow[];
  body: string;
  bodyFields: BodyFieldRow[];
  bodyType: BodyType;
}

/** Body of the service's request create and update calls, members in written order. */
export interface RequestPayload {
  name: string;
  method: string;
  url: string;
  params: string;
  body_type: string;
  body: string;
  headers: string;
  auth_type: string;
  auth: string;
  auth_send: string;
}

/** Body of the service's example create and update calls, without the name the caller adds. */
export interface ExamplePayload {
  method: string;
  url: string;
  params: string;
  body_type: string;
  body: string;
  headers: string;
  response?: string;
  response_info?: string;
}

/** One part of a multipart body as the native send takes it. */
export interface MultipartPartPayload {
  kind: 'text' | 'file';
  fieldName: string;
  value?: string;
  filePath?: string;
  fileName?: string;
}

/** The wire body of a send. */
export interface EncodedRequestBody {
  /** The text body, or null when the request carries none. */
  body: string | null;
  contentType?: string;
  /** Present only for a multipart body; `body` is then null and no content type is given. */
  multipartParts?: MultipartPartPayload[];
}

/** Maps texts before they go out, typically variable substitution. */
export type TextMapper = (text: string) => string;
