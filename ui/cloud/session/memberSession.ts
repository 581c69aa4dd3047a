// The signed-in member's session. Filled in below; the boot imports these names.
type Listener = () => void;
const listeners = new Set<Listener>();
let token: string | null = null;

export async function loadMemberSession(): Promise<void> {}

export function hasStoredSession(): boolean {
  return token !== null;
}

export function getMemberToken(): string | null {
  return token;
}

export function subscribeSession(listener: Listener): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}
