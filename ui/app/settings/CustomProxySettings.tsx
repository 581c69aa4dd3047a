import { useEffect, useState } from 'react';
import { toast } from 'sonner';
import { useAppSettingsStore } from '../../base/settings/appSettingsStore';
import { proxySiteName, testCustomProxy, type ProxyTestResult } from './proxyTest';

type Result = { ok: boolean; message: string };

export function CustomProxySettings({ isOpen }: { isOpen: boolean }) {
  const storedUrl = useAppSettingsStore((s) => s.customProxyUrl);
  const applyCustomProxy = useAppSettingsStore((s) => s.applyCustomProxy);
  const [url, setUrl] = useState('');
  const [username, setUsername] = useState('');
  const [password, setPassword] = useState('');
  const [result, setResult] = useState<Result | null>(null);
  const [testing, setTesting] = useState(false);

  // Each showing of the form starts from what is stored: an unconfirmed address is not kept.
  useEffect(() => {
    if (!isOpen) return;
    const s = useAppSettingsStore.getState();
    setUrl(s.customProxyUrl);
    setUsername(s.customProxyUsername);
    setPassword(s.customProxyPassword);
    setResult(null);
  }, [isOpen]);

  const edit = (set: (v: string) => void) => (e: React.ChangeEvent<HTMLInputElement>) => {
    set(e.target.value);
    setResult(null);
  };

  const confirm = async () => {
    if (testing) return;
    const address = url.trim();
    const user = username.trim();
    if (address === '') {
      applyCustomProxy({ url: '', username: '', password: '' });
      setResult({ ok: true, message: 'Custom proxy cleared.' });
      toast.success('Custom proxy cleared.');
      return;
    }
    setTesting(true);
    let outcome: ProxyTestResult;
    try {
      outcome = await testCustomProxy({ url: address, username: user, password });
    } finally {
      setTesting(false);
    }
    setResult(outcome);
    if (outcome.ok) {
      applyCustomProxy({ url: address, username: user, password });
      toast.success(outcome.message);
    } else {
      toast.error(outcome.message);
    }
  };

  const status = result ? result.message : storedUrl ? `Active: ${storedUrl}` : 'No custom proxy confirmed yet.';
  const statusClass = result
    ? result.ok
      ? 'pm-settings__status pm-settings__status--ok'
      : 'pm-settings__status pm-settings__status--error'
    : 'pm-settings__status';

  return (
    <div className="pm-settings__card">
      <label className="pm-settings__field">
        <span className="pm-settings__card-title">Custom proxy — requests</span>
        <input
          className="pm-input pm-settings__input"
          aria-label="Custom proxy URL for requests"
          placeholder="http://127.0.0.1:7890"
          value={url}
          spellCheck={false}
          autoComplete="off"
          onChange={edit(setUrl)}
        />
      </label>
      <p className="pm-settings__muted">
        Confirm tests the proxy by loading {proxySiteName()} through it. Send and Auto request use the last confirmed
        proxy only.
      </p>
      <div className="pm-settings__pair">
        <label className="pm-settings__field">
          <span className="pm-settings__label">Username</span>
          <input
            className="pm-input pm-settings__input"
            placeholder="Optional"
            autoComplete="off"
            spellCheck={false}
            value={username}
            onChange={edit(setUsername)}
          />
        </label>
        <label className="pm-settings__field">
          <span className="pm-settings__label">Password</span>
          <input
            className="pm-input pm-settings__input"
            type="password"
            placeholder="Optional"
            autoComplete="new-password"
            value={password}
            onChange={edit(setPassword)}
          />
        </label>
      </div>
      <div className="pm-settings__row">
        <p className={statusClass} role="status" data-testid="custom-proxy-status">
          {status}
        </p>
        <button
          type="button"
          className="pm-btn pm-btn--primary"
          disabled={testing}
          aria-busy={testing || undefined}
          onClick={() => void confirm()}
        >
          {testing && <span className="pm-spinner" aria-hidden />}
          Confirm
        </button>
      </div>
    </div>
  );
}
