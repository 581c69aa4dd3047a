// The native response display store's four commands.
import { invoke } from '../../base/native';
import type { ResponseDisplayEntry } from './displayEntry';

export interface DisplayStoreSnapshot {
  order: string[];
  entries: Record<string, ResponseDisplayEntry>;
}

export const loadResponseDisplayStore = () => invoke<DisplayStoreSnapshot>('load_response_display_store_cmd');
export const saveResponseDisplayEntry = (key: string, entry: ResponseDisplayEntry) =>
  invoke('set_response_display_cmd', { key, entry });
export const touchResponseDisplayEntry = (key: string) => invoke('touch_response_display_cmd', { key });
export const clearResponseDisplayEntry = (key: string) => invoke('clear_response_display_cmd', { key });
