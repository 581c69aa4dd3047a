import { Monitor, Moon, Sun } from 'lucide-react';
import { useAppTheme } from '../../base/theme/ThemeProvider';
import type { ThemePreference } from '../../base/theme/themePreference';

type Colours = { sidebar: string; editor: string; accent: string; text: string };

export const appearanceOptions: readonly {
  id: ThemePreference;
  label: string;
  description: string;
  preview: Colours | null;
}[] = [
  {
    id: 'light',
    label: 'Kelu Light',
    description: 'Clean light workspace',
    preview: { sidebar: '#f0f0f0', editor: '#ffffff', accent: '#ff6c37', text: '#333333' },
  },
  {
    id: 'dark',
    label: 'Kelu Dark',
    description: 'Default dark workspace',
    preview: { sidebar: '#1a1a1a', editor: '#121212', accent: '#ff6c37', text: '#e8e8e8' },
  },
  { id: 'system', label: 'System', description: 'Follow device light or dark mode', preview: null },
];

const ICONS = { light: Sun, dark: Moon, system: Monitor } as const;

function WindowPreview({ c }: { c: Colours }) {
  return (
    <svg width="56" height="40" viewBox="0 0 56 40" aria-hidden className="pm-appearance__preview">
      <rect width="56" height="40" rx="4" fill={c.editor} />
      <rect width="14" height="40" fill={c.sidebar} />
      <rect width="56" height="2" fill={c.accent} />
      <circle cx="7" cy="8" r="2.5" fill={c.accent} />
      <rect x="3" y="14" width="8" height="1.5" rx="0.75" fill={c.text} opacity="0.25" />
      <rect x="3" y="19" width="7" height="1.5" rx="0.75" fill={c.text} opacity="0.25" />
      <rect x="18" y="8" width="30" height="2" rx="1" fill={c.text} opacity="0.7" />
      <rect x="18" y="14" width="24" height="2" rx="1" fill={c.text} opacity="0.5" />
      <rect x="18" y="20" width="20" height="2" rx="1" fill={c.accent} />
      <rect x="18" y="26" width="27" height="2" rx="1" fill={c.text} opacity="0.5" />
    </svg>
  );
}

function SystemPreview() {
  return (
    <svg width="56" height="40" viewBox="0 0 56 40" aria-hidden className="pm-appearance__preview">
      <clipPath id="pm-appearance-clip">
        <rect width="56" height="40" rx="4" />
      </clipPath>
      <g clipPath="url(#pm-appearance-clip)">
        <rect width="28" height="40" fill="#121212" />
        <rect x="28" width="28" height="40" fill="#ffffff" />
        <rect width="56" height="2" fill="#ff6c37" />
        <rect x="5" y="10" width="16" height="2" rx="1" fill="#e8e8e8" opacity="0.6" />
        <rect x="5" y="16" width="11" height="2" rx="1" fill="#e8e8e8" opacity="0.4" />
        <rect x="33" y="10" width="16" height="2" rx="1" fill="#333333" opacity="0.6" />
        <rect x="33" y="16" width="11" height="2" rx="1" fill="#333333" opacity="0.4" />
      </g>
    </svg>
  );
}

export function AppearancePicker() {
  const { preference, setPreference, resolvedTheme } = useAppTheme();
  const current = preference === 'system' ? `System (${resolvedTheme})` : preference === 'dark' ? 'Dark' : 'Light';
  return (
    <section className="pm-appearance">
      <h3 className="pm-settings__heading">Appearance</h3>
      <p className="pm-settings__muted">Currently using {current}.</p>
      <div className="pm-appearance__grid">
        {appearanceOptions.map((option) => {
          const Icon = ICONS[option.id];
          const selected = option.id === preference;
          return (
            <button
              key={option.id}
              type="button"
              aria-pressed={selected}
              className={selected ? 'pm-appearance__card pm-appearance__card--selected' : 'pm-appearance__card'}
              onClick={() => setPreference(option.id)}
            >
              {option.preview ? <WindowPreview c={option.preview} /> : <SystemPreview />}
              <span className="pm-appearance__text">
                <span className="pm-appearance__label">
                  <Icon size={14} className="pm-settings__accent-icon" aria-hidden />
                  {option.label}
                </span>
                <span className="pm-appearance__description">{option.description}</span>
              </span>
            </button>
          );
        })}
      </div>
    </section>
  );
}
