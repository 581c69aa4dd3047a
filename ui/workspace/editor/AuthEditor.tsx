import * as Popover from '@radix-ui/react-popover';
import { Check, ChevronDown } from 'lucide-react';
import { useId, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import type { AuthType, RequestModel } from '../../model';
import { VariableInput } from '../environments/VariableInput';
import './editor.css';

export const authTypeOptions: readonly { value: AuthType; label: string }[] = [
  { value: 'none', label: 'No Auth' },
  { value: 'bearer', label: 'Bearer Token' },
  { value: 'basic', label: 'Basic Auth' },
  { value: 'apikey', label: 'API Key' },
];

export interface AuthEditorProps {
  request: RequestModel;
  onChange: (patch: Partial<RequestModel>) => void;
}

/** The patch of a type change: the new type and all five credentials emptied. */
export function authTypePatch(request: Pick<RequestModel, 'authType'>, next: AuthType): Partial<RequestModel> | null {
  if (next === request.authType) return null;
  return {
    authType: next,
    authToken: '',
    authUsername: '',
    authPassword: '',
    authApiKeyName: '',
    authApiKey: '',
  };
}

function AuthTypeSelect({ value, onSelect }: { value: AuthType; onSelect: (type: AuthType) => void }) {
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState('');
  const [highlighted, setHighlighted] = useState(0);
  const listId = useId();
  const searchRef = useRef<HTMLInputElement>(null);
  const shown = useMemo(
    () => authTypeOptions.filter((o) => o.label.toLowerCase().includes(query.trim().toLowerCase())),
    [query],
  );
  const current = authTypeOptions.find((o) => o.value === value) ?? authTypeOptions[0];

  const choose = (type: AuthType) => {
    setOpen(false);
    onSelect(type);
  };
  const onSearchKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      if (shown.length === 0) return;
      setHighlighted((h) => (h + (e.key === 'ArrowDown' ? 1 : shown.length - 1)) % shown.length);
    } else if (e.key === 'Enter') {
      e.preventDefault();
      const option = shown[Math.min(highlighted, shown.length - 1)];
      if (option) choose(option.value);
    }
  };

  return (
    <Popover.Root
      open={open}
      onOpenChange={(next) => {
        setOpen(next);
        if (next) {
          setQuery('');
          setHighlighted(Math.max(0, authTypeOptions.indexOf(current)));
        }
      }}
    >
      <Popover.Trigger className="pm-auth__trigger" aria-label="Auth type">
        <span>{current.label}</span>
        <ChevronDown size={14} aria-hidden />
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Content
          className="pm-menu pm-auth__menu"
          align="start"
          sideOffset={4}
          onOpenAutoFocus={(e) => {
            e.preventDefault();
            searchRef.current?.focus();
          }}
        >
          <input
            ref={searchRef}
            className="pm-input pm-auth__search"
            placeholder="Search auth type…"
            aria-label="Search auth type"
            role="combobox"
            aria-expanded="true"
            aria-controls={listId}
            value={query}
            onChange={(e) => {
              setQuery(e.target.value);
              setHighlighted(0);
            }}
            onKeyDown={onSearchKey}
          />
          <div role="listbox" id={listId} aria-label="Auth type" className="pm-auth__list">
            {shown.map((option, index) => (
              <div
                key={option.value}
                role="option"
                aria-selected={option.value === value}
                data-highlighted={index === highlighted ? '' : undefined}
                className="pm-menu__item"
                onMouseEnter={() => setHighlighted(index)}
                onClick={() => choose(option.value)}
              >
                <span className="pm-menu__label">{option.label}</span>
                {option.value === value ? <Check size={14} aria-hidden /> : null}
              </div>
            ))}
            {shown.length === 0 ? <p className="pm-auth__nomatch">No matching type</p> : null}
          </div>
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}

function Field({ label, children }: { label: string; children: React.ReactNode }) {
  return (
    <label className="pm-auth__field">
      <span className="pm-auth__label">{label}</span>
      {children}
    </label>
  );
}

export function AuthEditor({ request, onChange }: AuthEditorProps) {
  const type = request.authType;
  return (
    <div className="pm-auth">
      <div className="pm-auth__side">
        <span className="pm-auth__label" aria-hidden>
          Auth Type
        </span>
        <AuthTypeSelect
          value={type}
          onSelect={(next) => {
            const patch = authTypePatch(request, next);
            if (patch) onChange(patch);
          }}
        />
        <p className="pm-note">
          Credentials are stored as key/value pairs (same shape as the API). The authorization header is generated when
          you send the request.
        </p>
      </div>
      <div className="pm-auth__main">
        {type === 'none' ? <div className="pm-dashed">This request does not use any authorization.</div> : null}
        {type === 'bearer' ? (
          <Field label="Token">
            <VariableInput
              value={request.authToken}
              aria-label="Token"
              placeholder="Token"
              onChange={(authToken) => onChange({ authToken })}
            />
          </Field>
        ) : null}
        {type === 'basic' ? (
          <>
            <Field label="Username">
              <VariableInput
                value={request.authUsername ?? ''}
                aria-label="Username"
                placeholder="Username"
                onChange={(authUsername) => onChange({ authUsername })}
              />
            </Field>
            <Field label="Password">
              <input
                type="password"
                className="pm-input pm-auth__password"
                value={request.authPassword ?? ''}
                aria-label="Password"
                placeholder="Password"
                autoComplete="off"
                onChange={(e) => onChange({ authPassword: e.target.value })}
              />
            </Field>
          </>
        ) : null}
        {type === 'apikey' ? (
          <>
            <Field label="Key">
              <VariableInput
                value={request.authApiKeyName ?? ''}
                aria-label="Key"
                placeholder="X-API-Key"
                onChange={(authApiKeyName) => onChange({ authApiKeyName })}
              />
            </Field>
            <Field label="Value">
              <VariableInput
                value={request.authApiKey ?? ''}
                aria-label="Value"
                placeholder="Value"
                onChange={(authApiKey) => onChange({ authApiKey })}
              />
            </Field>
          </>
        ) : null}
      </div>
    </div>
  );
}
