import type { ReactNode } from 'react';
import { ApiAppVersionCheckContext, useApiAppVersionCheckState } from './apiVersionCheckState';
import { AppUpdaterContext, useSelfUpdateState } from './selfUpdateState';

/** Both update states, created once for the whole run of the interface. */
export function AppUpdaterProvider({ children }: { children: ReactNode }) {
  const selfUpdate = useSelfUpdateState();
  const releaseList = useApiAppVersionCheckState();
  return (
    <AppUpdaterContext.Provider value={selfUpdate}>
      <ApiAppVersionCheckContext.Provider value={releaseList}>{children}</ApiAppVersionCheckContext.Provider>
    </AppUpdaterContext.Provider>
  );
}
