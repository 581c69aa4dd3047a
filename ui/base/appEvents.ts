// Window events by which distant parts of the interface ask for a dialog; they carry no detail.
export const OPEN_CREATE_WORKSPACE_EVENT = 'kelu-open-create-workspace';
export const OPEN_AUTO_REQUEST_EVENT = 'kelu-open-auto-request';
export const OPEN_ONBOARDING_TOUR_EVENT = 'kelu-open-onboarding-tour';

export type AppWindowEvent =
  typeof OPEN_CREATE_WORKSPACE_EVENT | typeof OPEN_AUTO_REQUEST_EVENT | typeof OPEN_ONBOARDING_TOUR_EVENT;

export function dispatchAppEvent(name: AppWindowEvent): void {
  window.dispatchEvent(new Event(name));
}

/** Listens to one app event on the window; returns the unsubscribe. */
export function onAppEvent(name: AppWindowEvent, handler: () => void): () => void {
  window.addEventListener(name, handler);
  return () => window.removeEventListener(name, handler);
}
