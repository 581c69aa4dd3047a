import * as Tooltip from '@radix-ui/react-tooltip';
import type { ReactNode } from 'react';
import { AfterFirstFrame } from '../../base/common/AfterFirstFrame';
import { AppContextMenuProvider } from '../../base/common/AppContextMenu';
import { RealtimeConnectionHost } from './RealtimeConnectionHost';
import { RealtimeLostDialogHost } from '../../cloud/live/realtimeLostDialog';
import { SaveConflictDialog } from '../../workspace/tabs/SaveConflictDialog';
import { SessionExpiredModal } from '../../cloud/session/SessionExpiredModal';
import { AppUpdaterProvider, UpdateDialogsHost } from '../../files/updates';
import { ThemeProvider } from '../../base/theme/ThemeProvider';
import { MyInvitationsPoller, RequestLogUserSync } from './sessionWatchers';

/** The component toolkit's shared settings (tooltip timing). */
function ToolkitProvider({ children }: { children: ReactNode }) {
  return <Tooltip.Provider delayDuration={400}>{children}</Tooltip.Provider>;
}

/**
 * The application-wide providers, outside to inside: theme with the toasts, the toolkit, the
 * context menu, the update state; inside it the session watchers, the routes and the dialog hosts.
 * The watchers and hosts join after the first frame: none of them draws anything at the start.
 */
export function AppProviders({ children }: { children: ReactNode }) {
  return (
    <ThemeProvider>
      <ToolkitProvider>
        <AppContextMenuProvider>
          <AppUpdaterProvider>
            <AfterFirstFrame>
              <MyInvitationsPoller />
              <RequestLogUserSync />
            </AfterFirstFrame>
            {children}
            <AfterFirstFrame>
              <SessionExpiredModal />
              <RealtimeConnectionHost />
              <RealtimeLostDialogHost />
              <SaveConflictDialog />
              <UpdateDialogsHost />
            </AfterFirstFrame>
          </AppUpdaterProvider>
        </AppContextMenuProvider>
      </ToolkitProvider>
    </ThemeProvider>
  );
}
