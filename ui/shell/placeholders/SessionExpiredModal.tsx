// Stand-in for the "Session expired" dialog of the cloud session.
export function SessionExpiredModal() {
  return null;
}
