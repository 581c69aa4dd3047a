// User texts of a failed self-update. The native updater names the server's status as
// "answered HTTP <status>", so texts are classified by that status, not by digits anywhere.

export const updateNotPublishedMessage = 'No update has been published yet. You have the latest version available.';
export const updateSignatureMessage =
  'The update could not be verified, so it was not installed. Your current version is unchanged.';
export const updateNetworkMessage = 'Could not reach the update server. Check your internet connection.';

function failureText(failure: unknown): string {
  if (failure instanceof Error) return failure.message;
  if (typeof failure === 'string') return failure;
  if (failure === null || failure === undefined) return '';
  return String(failure);
}

/** The HTTP status the updater reported, or null when the failure was not an answer. */
export function updateFailureStatus(failure: unknown): number | null {
  const m = /answered HTTP (\d{3})\b/.exec(failureText(failure));
  return m ? Number(m[1]) : null;
}

export function updateErrorMessage(failure: unknown): string {
  const raw = failureText(failure);
  const lower = raw.toLowerCase();
  const status = updateFailureStatus(raw);
  if (status === 404 || status === 410) return updateNotPublishedMessage;
  if (lower.includes('signature') || lower.includes('minisign')) return updateSignatureMessage;
  if (status !== null) return `The update server is not available right now (HTTP ${status}). Please try again later.`;
  if (lower.includes('network') || lower.includes('fetch')) return updateNetworkMessage;
  return raw.trim() === '' ? 'Could not check for updates.' : raw;
}
