// Where the response pane sits (below the editor or beside it), how that choice is stored and
// announced, and the size rules of the pane in each placement.

import type { SplitPaneSpec } from '../../base/common/splitPanes';

export type ResponsePlacement = 'bottom' | 'right';

export const RESPONSE_PLACEMENT_KEY = 'kelu-pm-response-placement';
export const LEGACY_WORKSPACE_LAYOUT_KEY = 'kelu-pm-workspace-layout';
export const RESPONSE_LAYOUT_EVENT = 'kelu-response-layout-change';

export const isSidePlacement = (placement: ResponsePlacement): boolean => placement === 'right';
/** The response pane always follows the editor. */
export const isResponseFirst = (_placement: ResponsePlacement): boolean => false;

export const responsePanelConfigs: Record<ResponsePlacement, SplitPaneSpec> = {
  bottom: {
    direction: 'vertical',
    edge: 'start',
    defaultSize: 320,
    minSize: 140,
    maxSize: 720,
    storageKey: 'kelu-pm-response-height',
  },
  right: {
    direction: 'horizontal',
    edge: 'start',
    defaultSize: 440,
    minSize: 380,
    maxSize: 900,
    storageKey: 'kelu-pm-response-width',
  },
};

const storedPlacements: Record<string, ResponsePlacement> = {
  bottom: 'bottom',
  right: 'right',
  top: 'bottom',
  left: 'right',
  stacked: 'bottom',
  split: 'right',
};

const legacyPlacements: Record<string, ResponsePlacement> = { stacked: 'bottom', split: 'right' };

export function readResponsePlacement(): ResponsePlacement {
  try {
    const stored = localStorage.getItem(RESPONSE_PLACEMENT_KEY);
    if (stored !== null && Object.prototype.hasOwnProperty.call(storedPlacements, stored)) {
      return storedPlacements[stored];
    }
    const legacy = localStorage.getItem(LEGACY_WORKSPACE_LAYOUT_KEY);
    if (legacy !== null && Object.prototype.hasOwnProperty.call(legacyPlacements, legacy)) {
      return legacyPlacements[legacy];
    }
  } catch {
    // storage unavailable: the default
  }
  return 'bottom';
}

export function writeResponsePlacement(placement: ResponsePlacement): void {
  try {
    localStorage.setItem(RESPONSE_PLACEMENT_KEY, isSidePlacement(placement) ? 'right' : 'bottom');
  } catch {
    // the choice holds for this run
  }
}

export interface ResponseLayoutChangeDetail {
  placement: ResponsePlacement;
}

export function broadcastResponsePlacement(placement: ResponsePlacement): void {
  window.dispatchEvent(new CustomEvent<ResponseLayoutChangeDetail>(RESPONSE_LAYOUT_EVENT, { detail: { placement } }));
}

/** The placement an event announces, or undefined. */
export function placementOfEvent(e: Event): ResponsePlacement | undefined {
  const detail = (e as CustomEvent<Partial<ResponseLayoutChangeDetail> | null>).detail;
  const p = detail?.placement;
  return p === 'bottom' || p === 'right' ? p : undefined;
}
