import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';
import { Toaster } from 'sonner';
import {
  applyTheme,
  readThemePreference,
  resolveTheme,
  watchSystemScheme,
  writeThemePreference,
  type ResolvedTheme,
  type ThemePreference,
} from './themePreference';

export type AppTheme = {
  preference: ThemePreference;
  setPreference: (preference: ThemePreference) => void;
  resolvedTheme: ResolvedTheme;
};

const ThemeContext = createContext<AppTheme | null>(null);

export function ThemeProvider({ children }: { children: ReactNode }) {
  const [preference, setCurrent] = useState<ThemePreference>(readThemePreference);
  const [resolvedTheme, setResolved] = useState<ResolvedTheme>(() => resolveTheme(preference));

  useEffect(() => {
    const apply = () => {
      const theme = resolveTheme(preference);
      applyTheme(theme);
      setResolved(theme);
    };
    apply();
    return preference === 'system' ? watchSystemScheme(apply) : undefined;
  }, [preference]);

  const setPreference = useCallback((next: ThemePreference) => {
    writeThemePreference(next);
    setCurrent(next);
  }, []);

  const value = useMemo(
    () => ({ preference, setPreference, resolvedTheme }),
    [preference, setPreference, resolvedTheme],
  );

  return (
    <ThemeContext.Provider value={value}>
      {children}
      <Toaster
        position="top-center"
        duration={2000}
        theme={resolvedTheme}
        toastOptions={{
          unstyled: true,
          classNames: { toast: 'pm-toast', success: 'pm-toast--success', error: 'pm-toast--error' },
        }}
      />
    </ThemeContext.Provider>
  );
}

export function useAppTheme(): AppTheme {
  const theme = useContext(ThemeContext);
  if (!theme) throw new Error('useAppTheme must be used within ThemeProvider');
  return theme;
}
