/** An invitation's date in the user's locale (short month, day, hour, minute); the text as received when it is no date. */
export function formatInvitationDate(text: unknown): string {
  const raw = typeof text === 'string' ? text : text === undefined || text === null ? '' : String(text);
  if (raw.trim() === '') return raw;
  const date = new Date(raw);
  if (Number.isNaN(date.getTime())) return raw;
  try {
    return date.toLocaleString(undefined, { month: 'short', day: 'numeric', hour: '2-digit', minute: '2-digit' });
  } catch {
    return raw;
  }
}

/** The title of an invitation as its owner sees it: the member's trimmed name, else the number, else "Unknown". */
export function invitationTitle(user: { name?: unknown; mobile?: unknown } | null | undefined): string {
  const name = typeof user?.name === 'string' ? user.name.trim() : '';
  if (name) return name;
  const mobile = typeof user?.mobile === 'string' ? user.mobile.trim() : '';
  return mobile || 'Unknown';
}

/** The number of inbox entries still waiting for an answer. */
export function pendingCount(list: readonly { status?: unknown }[] | null | undefined): number {
  return (list ?? []).filter((i) => i.status === 'pending').length;
}
