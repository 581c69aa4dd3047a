import * as DropdownMenu from '@radix-ui/react-dropdown-menu';
import { Monitor, Moon, Sun, type LucideIcon } from 'lucide-react';
import { useAppTheme } from './ThemeProvider';
import { isThemePreference, themeLabel, type ThemePreference } from './themePreference';

const CHOICES: { value: ThemePreference; icon: LucideIcon }[] = [
  { value: 'light', icon: Sun },
  { value: 'dark', icon: Moon },
  { value: 'system', icon: Monitor },
];

export function ThemeToggle({ triggerClassName }: { triggerClassName?: string }) {
  const { preference, setPreference, resolvedTheme } = useAppTheme();
  const Icon = preference === 'system' ? Monitor : resolvedTheme === 'dark' ? Moon : Sun;
  const label = `Theme: ${themeLabel(preference)} (${resolvedTheme})`;
  return (
    <DropdownMenu.Root>
      <DropdownMenu.Trigger asChild>
        <button
          type="button"
          aria-label={label}
          title={label}
          className={['pm-theme-toggle', triggerClassName].filter(Boolean).join(' ')}
        >
          <Icon size={16} aria-hidden />
        </button>
      </DropdownMenu.Trigger>
      <DropdownMenu.Portal>
        <DropdownMenu.Content className="pm-menu" align="end" side="bottom" sideOffset={6} aria-label="Theme">
          <DropdownMenu.RadioGroup
            value={preference}
            onValueChange={(value) => {
              if (isThemePreference(value)) setPreference(value);
            }}
          >
            {CHOICES.map(({ value, icon: ChoiceIcon }) => (
              <DropdownMenu.RadioItem key={value} value={value} className="pm-menu__item">
                <ChoiceIcon size={14} aria-hidden />
                <span className="pm-menu__label">{themeLabel(value)}</span>
              </DropdownMenu.RadioItem>
            ))}
          </DropdownMenu.RadioGroup>
        </DropdownMenu.Content>
      </DropdownMenu.Portal>
    </DropdownMenu.Root>
  );
}
