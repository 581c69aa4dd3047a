// Installing an update restarts the program. The workspace window tells this module how to ask
// whether tabs hold unsaved work, so that the update asks first, as closing the window does.

let check: () => boolean = () => false;

export function setUnsavedWorkCheck(fn: () => boolean): void {
  check = fn;
}

export function hasUnsavedWork(): boolean {
  try {
    return check();
  } catch {
    return false;
  }
}
