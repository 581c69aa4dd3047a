// Stand-ins for the live-sync hosts: the connection to the workspace channel and the
// lost-connection dialog with its watcher.
export function RealtimeConnectionHost() {
  return null;
}

export function RealtimeLostDialogHost() {
  return null;
}
