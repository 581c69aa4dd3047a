// A handle for the end-to-end tests of the close flow, present only while WebDriver drives the
// page: they read the open tabs and hide one, as the tab controller does behind example tabs.
import { useTabsStore } from '../../workspace/tabs/useTabsStore';

declare global {
  interface Window {
    __keluTabs?: {
      list(): { id: string; isDirty: boolean; isHidden: boolean }[];
      hide(tabId: string): void;
    };
  }
}

if (typeof window !== 'undefined' && typeof navigator !== 'undefined' && navigator.webdriver === true) {
  window.__keluTabs = {
    list: () =>
      useTabsStore.getState().tabs.map((t) => ({ id: t.id, isDirty: t.isDirty, isHidden: t.isHidden === true })),
    hide: (tabId) => useTabsStore.getState().hideTab(tabId),
  };
}
