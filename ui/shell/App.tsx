import { useEffect, useState } from 'react';
import { invoke, isDesktopShell } from './native';

// Placeholder page until the real boot lands.
export function App() {
  const [version, setVersion] = useState<string>('');
  useEffect(() => {
    if (isDesktopShell()) {
      invoke<string>('plugin:app|version').then(setVersion, () => setVersion(''));
    }
  }, []);
  return (
    <main className="pm-app" data-testid="placeholder">
      <h1>kelu</h1>
      <p data-testid="shell">{isDesktopShell() ? `desktop ${version}` : 'browser'}</p>
    </main>
  );
}
