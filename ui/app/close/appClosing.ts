// Set from the moment a close has begun, so a second close request or a second confirmation
// does nothing more.
let closing = false;

export function isAppClosing(): boolean {
  return closing;
}

export function setAppClosing(value: boolean): void {
  closing = value;
}
