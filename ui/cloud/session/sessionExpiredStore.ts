import { create } from 'zustand';

type SessionExpiredState = {
  isOpen: boolean;
  open: () => void;
  close: () => void;
};

export const useSessionExpiredStore = create<SessionExpiredState>((set) => ({
  isOpen: false,
  open: () => set({ isOpen: true }),
  close: () => set({ isOpen: false }),
}));

export function isSessionExpiredOpen(): boolean {
  return useSessionExpiredStore.getState().isOpen;
}
