// What the send controller shows: the panel's state for the shown tab and the send in flight. It
// is a store of its own, not state of the hook, so a send renders the parts that show it (the
// response pane, the Send button) and not the page that owns the controller.

import { createStore, useStore, type StoreApi } from 'zustand';
import { emptyDisplayEntry, type ResponseDisplayEntry } from '../response/displayEntry';

export interface SendViewState {
  shown: ResponseDisplayEntry;
  isSending: boolean;
  sendingTabId: string | null;
}

export type SendView = StoreApi<SendViewState>;

export const createSendView = (shown: ResponseDisplayEntry): SendView =>
  createStore<SendViewState>()(() => ({ shown, isSending: false, sendingTabId: null }));

export interface SendShown extends ResponseDisplayEntry {
  isSending: boolean;
  /** Whether the send in flight is the given tab's. */
  isCurrentTabSending: boolean;
}

// What the hooks read when there is no view; it never changes.
const none = createSendView(emptyDisplayEntry());

/** The view's state for the tab `tabId`, or null without a view; renders on its changes only. */
export function useSendView(view: SendView | null | undefined, tabId: string | undefined): SendShown | null {
  const from = view ?? none;
  const shown = useStore(from, (s) => s.shown);
  const isSending = useStore(from, (s) => s.isSending);
  const isCurrentTabSending = useStore(
    from,
    (s) => s.isSending && s.sendingTabId !== null && tabId !== undefined && s.sendingTabId === tabId,
  );
  return view ? { ...shown, isSending, isCurrentTabSending } : null;
}
