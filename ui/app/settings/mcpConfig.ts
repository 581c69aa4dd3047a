// Ready-to-paste MCP client snippets for the supported agents, and the live "tools/list" check of
// the server. The check goes straight from the web view: no proxy setting applies to it.
import buildSettings from 'virtual:kelu-build-config';

export const mcpServerUrl: string = buildSettings.mcpServerUrl;
export const maskedTokenPreview = '\u2022'.repeat(28);
export const mcpServerKey = 'kelu';
export const mcpCheckTimeoutMs = 10_000;

export const mcpAgentTargets = [
  { id: 'cursor', label: 'Cursor' },
  { id: 'antigravity', label: 'Antigravity' },
  { id: 'vscode', label: 'VS Code' },
  { id: 'windsurf', label: 'Windsurf' },
  { id: 'claude', label: 'Claude' },
] as const;

export type McpAgentTarget = (typeof mcpAgentTargets)[number]['id'];

export function buildMcpClientConfig(target: string, token: string, endpoint: string = mcpServerUrl): string {
  const authorization = `Bearer ${token}`;
  let server: unknown;
  let root = 'mcpServers';
  switch (target) {
    case 'vscode':
      root = 'servers';
      server = { type: 'http', url: endpoint, headers: { Authorization: authorization } };
      break;
    case 'windsurf':
      server = { serverUrl: endpoint, headers: { Authorization: authorization } };
      break;
    case 'claude':
      server = {
        command: 'npx',
        args: ['-y', 'mcp-remote', endpoint, '--header', `Authorization: ${authorization}`],
      };
      break;
    default:
      server = { url: endpoint, headers: { Authorization: authorization } };
  }
  return JSON.stringify({ [root]: { [mcpServerKey]: server } }, null, 2);
}

export type McpCheckResult = { ok: boolean; message: string; toolCount?: number };

function failureMessage(e: unknown): string {
  if (e instanceof Error && e.message.trim() !== '') return e.message;
  if (typeof e === 'string' && e.trim() !== '') return e;
  return 'Connection failed';
}

/** One JSON-RPC "tools/list" call; gives up after ten seconds with a failed result. */
export async function checkMcpServer(
  token: string,
  { endpoint = mcpServerUrl, timeoutMs = mcpCheckTimeoutMs }: { endpoint?: string; timeoutMs?: number } = {},
): Promise<McpCheckResult> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(new Error('No answer from the MCP server within 10 s')), timeoutMs);
  try {
    const res = await fetch(endpoint, {
      method: 'POST',
      headers: {
        'Content-Type': 'application/json',
        Accept: 'application/json, text/event-stream',
        Authorization: `Bearer ${token}`,
      },
      body: JSON.stringify({ jsonrpc: '2.0', id: 1, method: 'tools/list', params: {} }),
      signal: controller.signal,
    });
    const text = await res.text();
    const doc: unknown = text.trim() === '' ? null : JSON.parse(text);
    const tools = (doc as { result?: { tools?: unknown } } | null)?.result?.tools;
    if (res.ok && Array.isArray(tools)) {
      return { ok: true, message: `Connected • ${tools.length} MCP tools ready`, toolCount: tools.length };
    }
    return { ok: false, message: `Server returned HTTP ${res.status}` };
  } catch (e) {
    const reason = controller.signal.aborted ? controller.signal.reason : e;
    return { ok: false, message: failureMessage(reason) };
  } finally {
    clearTimeout(timer);
  }
}
