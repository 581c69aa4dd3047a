// The update flow lives in ui/files/updates; kept here so that existing imports stay valid.
export {
  AppUpdaterProvider,
  UpdateDialogsHost,
  CheckForUpdatesButton,
  InstalledVersionBadge,
} from '../../files/updates';
