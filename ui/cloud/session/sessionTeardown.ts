// Work that must stop when a session is cleared (live sync registers its disconnect here), kept
// apart so that the session does not depend on the live-sync modules.

type Teardown = () => void;
const teardowns = new Set<Teardown>();

export function onSessionTeardown(fn: Teardown): () => void {
  teardowns.add(fn);
  return () => {
    teardowns.delete(fn);
  };
}

export function runSessionTeardown(): void {
  for (const fn of [...teardowns]) {
    try {
      fn();
    } catch {
      // a failing teardown must not keep the session alive
    }
  }
}
