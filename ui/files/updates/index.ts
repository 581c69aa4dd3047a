export { AppUpdaterProvider } from './AppUpdaterProvider';
export { UpdateDialogsHost } from './UpdateDialogsHost';
export {
  CheckForUpdatesButton,
  checkUpdatesButtonClass,
  type CheckForUpdatesButtonProps,
} from './CheckForUpdatesButton';
export { InstalledVersionBadge } from './InstalledVersionBadge';
export {
  useAppUpdater,
  useSelfUpdateState,
  selfUpdateSteps,
  selfUpdateStepStates,
  AppUpdaterContext,
} from './selfUpdateState';
export {
  useApiAppVersionCheck,
  useApiAppVersionCheckState,
  evaluateReleases,
  ApiAppVersionCheckContext,
} from './apiVersionCheckState';
export { updateErrorMessage } from './updateErrorMessage';
export { setUnsavedWorkCheck } from './unsavedWork';
export * from './releases';
export * from './downloadInstaller';
