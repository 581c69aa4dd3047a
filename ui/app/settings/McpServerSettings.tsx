import { Check, Copy, Cpu } from 'lucide-react';
import { useEffect, useMemo, useRef, useState } from 'react';
import { toast } from 'sonner';
import { getMemberToken } from '../../cloud/session/memberSession';
import { useAppSettingsStore } from '../../base/settings/appSettingsStore';
import {
  buildMcpClientConfig,
  checkMcpServer,
  maskedTokenPreview,
  mcpAgentTargets,
  mcpServerUrl,
  type McpAgentTarget,
  type McpCheckResult,
} from './mcpConfig';
import { Switch } from './Switch';

// The async clipboard needs a secure context; the copy command is the fallback elsewhere.
async function writeClipboardText(text: string): Promise<void> {
  if (navigator.clipboard?.writeText) {
    await navigator.clipboard.writeText(text);
    return;
  }
  const area = document.createElement('textarea');
  area.value = text;
  area.setAttribute('readonly', '');
  area.style.position = 'fixed';
  area.style.opacity = '0';
  document.body.appendChild(area);
  area.select();
  const ok = document.execCommand('copy');
  area.remove();
  if (!ok) throw new Error('copy refused');
}

const CHIPS = ['Backend Route Sync', 'Auto Examples (200/422)', 'Frontend Contract'];

export function McpServerSettings() {
  const enabled = useAppSettingsStore((s) => s.mcpEnabled);
  const setMcpEnabled = useAppSettingsStore((s) => s.setMcpEnabled);
  const [agent, setAgent] = useState<McpAgentTarget>('cursor');
  const [copied, setCopied] = useState(false);
  const [checking, setChecking] = useState(false);
  const [result, setResult] = useState<McpCheckResult | null>(null);
  const copiedTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      clearTimeout(copiedTimer.current);
    };
  }, []);

  const preview = useMemo(() => buildMcpClientConfig(agent, maskedTokenPreview), [agent]);

  const toggle = (on: boolean) => {
    setMcpEnabled(on);
    if (on) toast.success('Kelu MCP enabled');
  };

  const copy = async () => {
    const token = getMemberToken();
    if (!token) {
      toast.error('Please sign in to your Kelu account first.');
      return;
    }
    try {
      await writeClipboardText(buildMcpClientConfig(agent, token));
    } catch {
      toast.error('Failed to copy config to clipboard');
      return;
    }
    toast.success('MCP config copied (token included securely in clipboard)');
    if (!mounted.current) return;
    setCopied(true);
    clearTimeout(copiedTimer.current);
    copiedTimer.current = setTimeout(() => setCopied(false), 1800);
  };

  const test = async () => {
    const token = getMemberToken();
    if (!token) {
      toast.error('Please sign in first.');
      return;
    }
    setResult(null);
    setChecking(true);
    try {
      const outcome = await checkMcpServer(token);
      if (outcome.ok) toast.success(`MCP connected (${outcome.toolCount ?? 0} tools)`);
      if (mounted.current) setResult(outcome);
    } finally {
      if (mounted.current) setChecking(false);
    }
  };

  return (
    <div className="pm-mcp">
      <div className="pm-mcp__hero">
        <div className="pm-mcp__hero-top">
          <span className="pm-mcp__chip-icon" aria-hidden>
            <Cpu size={18} />
          </span>
          <div className="pm-mcp__hero-text">
            <div className="pm-mcp__title-row">
              <h3 className="pm-mcp__title">Kelu MCP Server</h3>
              {enabled && (
                <span className="pm-mcp__active">
                  <span className="pm-mcp__dot" aria-hidden />
                  Active
                </span>
              )}
            </div>
            <p className="pm-settings__muted">
              Connect AI agents (Cursor, Antigravity, Windsurf, Claude) to your Kelu workspaces using your current
              session — without exposing your token on screen.
            </p>
          </div>
          <Switch checked={enabled} onChange={toggle} label="Enable Kelu MCP Server" />
        </div>
        <div className="pm-mcp__chips">
          {CHIPS.map((chip) => (
            <span key={chip} className="pm-mcp__chip">
              {chip}
            </span>
          ))}
        </div>
      </div>
      {!enabled ? (
        <p className="pm-settings__muted">
          Turn on the switch above to generate ready-to-paste MCP configs for your AI coding agents.
        </p>
      ) : (
        <div className="pm-settings__card">
          <div className="pm-settings__row">
            <div className="pm-mcp__endpoint">
              <span className="pm-mcp__linked">Token linked from session</span>
              <code className="pm-mcp__url">{mcpServerUrl}</code>
            </div>
            <button
              type="button"
              className="pm-btn"
              disabled={checking}
              aria-busy={checking || undefined}
              onClick={() => void test()}
            >
              {checking && <span className="pm-spinner" aria-hidden />}
              Test MCP
            </button>
          </div>
          {result && (
            <p
              className={result.ok ? 'pm-settings__status--ok' : 'pm-settings__status--error'}
              data-testid="mcp-test-result"
            >
              {result.message}
            </p>
          )}
          <div className="pm-settings__row">
            <div className="pm-mcp__tabs" role="tablist" aria-label="MCP Agent Target">
              {mcpAgentTargets.map((t) => (
                <button
                  key={t.id}
                  type="button"
                  role="tab"
                  aria-selected={agent === t.id}
                  className={agent === t.id ? 'pm-mcp__tab pm-mcp__tab--selected' : 'pm-mcp__tab'}
                  onClick={() => setAgent(t.id)}
                >
                  {t.label}
                </button>
              ))}
            </div>
            <button type="button" className="pm-btn pm-btn--primary" onClick={() => void copy()}>
              {copied ? <Check size={14} aria-hidden /> : <Copy size={14} aria-hidden />}
              {copied ? 'Copied' : 'Copy Config'}
            </button>
          </div>
          <pre className="pm-mcp__snippet" data-testid="mcp-snippet">
            {preview}
          </pre>
          <p className="pm-settings__muted">
            Your token is masked in the preview and automatically injected when you click Copy Config.
          </p>
        </div>
      )}
    </div>
  );
}
