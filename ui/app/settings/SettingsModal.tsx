import * as Dialog from '@radix-ui/react-dialog';
import * as Tabs from '@radix-ui/react-tabs';
import { X } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { RequestLogViewer } from '../../files/requestLog/RequestLogViewer';
import { logTimezoneOptions } from '../../files/requestLog/requestLog';
import { AppearancePicker } from './AppearancePicker';
import { useAppSettingsStore } from '../../base/settings/appSettingsStore';
import { CustomProxySettings } from './CustomProxySettings';
import { McpServerSettings } from './McpServerSettings';
import { Switch } from './Switch';
import './settings.css';

export type SettingsModalProps = {
  isOpen: boolean;
  onClose: () => void;
  onStartOnboarding: () => void;
};

const TABS = [
  { id: 'appearance', label: 'Appearance' },
  { id: 'network', label: 'Network' },
  { id: 'logs', label: 'Request logs' },
  { id: 'mcp', label: 'MCP Server' },
  { id: 'help', label: 'Help' },
] as const;

/** The delay between closing the dialog and starting the tour, so the tour does not point at it. */
export const ONBOARDING_START_DELAY_MS = 160;

function NetworkTab({ isOpen }: { isOpen: boolean }) {
  const forRequests = useAppSettingsStore((s) => s.useSystemProxyForRequests);
  const forApp = useAppSettingsStore((s) => s.useSystemProxyForApp);
  const setForRequests = useAppSettingsStore((s) => s.setUseSystemProxyForRequests);
  const setForApp = useAppSettingsStore((s) => s.setUseSystemProxyForApp);
  return (
    <div className="pm-settings__stack">
      <div className="pm-settings__card pm-settings__card--row">
        <div>
          <h3 className="pm-settings__card-title">System proxy — requests</h3>
          <p className="pm-settings__muted">
            Route Send and Auto request HTTP traffic through OS proxy settings. Off by default for faster requests.
          </p>
        </div>
        <Switch checked={forRequests} onChange={setForRequests} label="Use system proxy for requests" />
      </div>
      <CustomProxySettings isOpen={isOpen} />
      <div className="pm-settings__card pm-settings__card--row">
        <div>
          <h3 className="pm-settings__card-title">System proxy — app</h3>
          <p className="pm-settings__muted">
            Route the app&apos;s own cloud calls (sign-in, workspaces) through OS proxy settings. Off by default.
          </p>
        </div>
        <Switch checked={forApp} onChange={setForApp} label="Use system proxy for app" />
      </div>
    </div>
  );
}

function LogsTab() {
  const zone = useAppSettingsStore((s) => s.logTimezone);
  const setLogTimezone = useAppSettingsStore((s) => s.setLogTimezone);
  const known = logTimezoneOptions.some((o) => o.key === zone);
  return (
    <div className="pm-settings__stack">
      <label className="pm-settings__field pm-settings__field--inline">
        <span className="pm-settings__label">Display timezone</span>
        <select
          className="pm-input pm-settings__select"
          aria-label="Log timezone"
          value={zone}
          onChange={(e) => setLogTimezone(e.target.value)}
        >
          {known ? null : <option value={zone}>{zone}</option>}
          {logTimezoneOptions.map((o) => (
            <option key={o.key} value={o.key}>
              {o.label}
            </option>
          ))}
        </select>
      </label>
      <RequestLogViewer />
    </div>
  );
}

const SETUP_LINES = [
  '1) Create or switch to a workspace from top-left workspace switcher.',
  '2) Click + in sidebar header to create your first project.',
  '3) Open project menu and create a folder.',
  '4) Open folder menu and create a request.',
  '5) Set URL/method in request bar and press Send.',
];

function HelpTab({ onStart }: { onStart: () => void }) {
  return (
    <div className="pm-settings__stack">
      <div className="pm-settings__card pm-settings__card--row">
        <div>
          <h3 className="pm-settings__card-title">Quick onboarding tour</h3>
          <p className="pm-settings__muted">
            Guided walkthrough for workspace, project tree, folder, request, and sending.
          </p>
        </div>
        <button type="button" className="pm-btn pm-btn--primary" onClick={onStart}>
          Start onboarding
        </button>
      </div>
      <div className="pm-settings__card">
        <h3 className="pm-settings__card-title">First-time setup flow</h3>
        <ol className="pm-settings__steps">
          {SETUP_LINES.map((line) => (
            <li key={line}>{line}</li>
          ))}
        </ol>
      </div>
    </div>
  );
}

export function SettingsModal({ isOpen, onClose, onStartOnboarding }: SettingsModalProps) {
  const [tab, setTab] = useState<string>('appearance');
  const startTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const startRef = useRef(onStartOnboarding);
  useEffect(() => {
    startRef.current = onStartOnboarding;
  }, [onStartOnboarding]);

  // The tab selection lives while the dialog is open.
  useEffect(() => {
    if (!isOpen) setTab('appearance');
  }, [isOpen]);

  // A pending tour start outlives the dialog's closing, but not the dialog's owner.
  useEffect(() => () => clearTimeout(startTimer.current), []);

  const startOnboarding = () => {
    onClose();
    clearTimeout(startTimer.current);
    startTimer.current = setTimeout(() => startRef.current(), ONBOARDING_START_DELAY_MS);
  };

  return (
    <Dialog.Root open={isOpen} onOpenChange={(open) => (open ? undefined : onClose())}>
      <Dialog.Portal>
        <Dialog.Overlay className="pm-dialog-backdrop" />
        <Dialog.Content className="pm-settings" aria-describedby={undefined}>
          <div className="pm-settings__header">
            <Dialog.Title className="pm-settings__title">Settings</Dialog.Title>
            <Dialog.Close className="pm-settings__close" aria-label="Close">
              <X size={16} aria-hidden />
            </Dialog.Close>
          </div>
          <Tabs.Root value={tab} onValueChange={setTab} className="pm-settings__tabs">
            <Tabs.List aria-label="Settings sections" className="pm-settings__tablist">
              {TABS.map((t) => (
                <Tabs.Trigger key={t.id} value={t.id} className="pm-settings__tab">
                  {t.label}
                </Tabs.Trigger>
              ))}
            </Tabs.List>
            <div className="pm-settings__body">
              <Tabs.Content value="appearance">
                <AppearancePicker />
              </Tabs.Content>
              <Tabs.Content value="network">
                <NetworkTab isOpen={isOpen} />
              </Tabs.Content>
              <Tabs.Content value="logs">
                <LogsTab />
              </Tabs.Content>
              <Tabs.Content value="mcp">
                <McpServerSettings />
              </Tabs.Content>
              <Tabs.Content value="help">
                <HelpTab onStart={startOnboarding} />
              </Tabs.Content>
            </div>
          </Tabs.Root>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
