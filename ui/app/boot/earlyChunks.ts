// Evaluated first (main.tsx): a start that is likely to show the workspace page, because the last
// one did, asks for its chunk before the rest of the interface's script has run.
import { hasStartPlan } from '../../cloud/api/startRequests';
import { LazyWorkspacePage } from './lazyWorkspacePage';

if (hasStartPlan()) LazyWorkspacePage.load().catch(() => {});
