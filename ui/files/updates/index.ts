export { AppUpdaterProvider } from './AppUpdaterProvider';
export { UpdateDialogsHost } from './UpdateDialogsHost';
export { SoftwareUpdateModal, StepDot, type SoftwareUpdateModalProps } from './SoftwareUpdateModal';
export { InstallerDownloadModal, type InstallerDownloadModalProps } from './InstallerDownloadModal';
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
