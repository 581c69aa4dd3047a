// The nine steps of the guided tour, each over an element marked with `data-tour`.
export type TourStep = { target: string; title: string; text: string };

export const tourSteps: readonly TourStep[] = [
  {
    target: 'workspace-switcher',
    title: 'Step 1 — Create a workspace',
    text: 'Click here to create your first workspace. A workspace is a top-level container that holds all your projects and API collections. You can have multiple workspaces and switch between them any time.',
  },
  {
    target: 'new-project-btn',
    title: 'Step 2 — Create a project',
    text: 'Click the + button to create a project inside your workspace. A project groups related API folders and requests together — think of it as a service or micro-app.',
  },
  {
    target: 'sidebar-tree',
    title: 'Step 3 — Add a folder & a request',
    text: 'Right-click (or hover to reveal ···) a project to add a folder. Then right-click the folder to add a request. Folders help you organise endpoints by feature or resource.',
  },
  {
    target: 'request-bar',
    title: 'Step 4 — Send your first request',
    text: 'Select an HTTP method, type or paste a URL, and press Send (or Ctrl+Enter). Use the Params tab for query strings and the Body tab for JSON or form payloads.',
  },
  {
    target: 'environments-btn',
    title: 'Environments & variables',
    text: 'In the workspace toolbar below the header, open Environments to define variables per environment (dev, staging, prod). Use {{VAR_NAME}} anywhere in URL, headers, or body.',
  },
  {
    target: 'export-docs-btn',
    title: 'Generate documentation',
    text: 'Still in that same toolbar — next to Environments — click Generate docs to export shareable HTML documentation from your workspace tree.',
  },
  {
    target: 'auto-request-btn',
    title: 'Auto request',
    text: 'In the top header, use the lightning icon to run every request in a folder or project sequentially — great for smoke-testing a whole API surface.',
  },
  {
    target: 'realtime-status-btn',
    title: 'Live sync status',
    text: 'The Live chip shows your realtime socket connection. If it turns red, click Reconnect to restore live updates without reloading the app.',
  },
  {
    target: 'account-menu',
    title: 'Account & settings',
    text: 'Profile info, proxy config, request logs, appearance, and app updates all live under Settings. You can also restart this tour from Settings → Help.',
  },
];

export function tourTarget(target: string): HTMLElement | null {
  return document.querySelector<HTMLElement>(`[data-tour="${target}"]`);
}

/** On screen and visible: laid out with a size, not hidden, inside the viewport. */
export function isTargetVisible(el: HTMLElement | null): boolean {
  if (!el || !el.isConnected) return false;
  const style = getComputedStyle(el);
  if (style.display === 'none' || style.visibility === 'hidden' || Number(style.opacity) === 0) return false;
  const rect = el.getBoundingClientRect();
  if (rect.width <= 0 || rect.height <= 0) return false;
  return rect.bottom > 0 && rect.right > 0 && rect.top < window.innerHeight && rect.left < window.innerWidth;
}

/** The next step from `from` (exclusive) in direction `dir` whose target is visible, or -1. */
export function nextVisibleStep(
  from: number,
  dir: 1 | -1,
  visible: (index: number) => boolean = (i) => isTargetVisible(tourTarget(tourSteps[i].target)),
): number {
  for (let i = from + dir; i >= 0 && i < tourSteps.length; i += dir) {
    if (visible(i)) return i;
  }
  return -1;
}
