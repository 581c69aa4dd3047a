// The pages the main area shows when no request tab is open.
export { WorkspaceOverview } from './WorkspaceOverview';
export { ProjectOverview } from './ProjectOverview';
export { FolderOverview } from './FolderOverview';
