import { AppLoadingSkeleton } from '../../base/common/AppLoadingSkeleton';
import { lazyPart } from '../../base/common/lazyPart';
// Stays in the first script: its window listener is to be added before any other of the page.
import '../../workspace/editor/editorRegistry';

// The workspace page and all it draws come from a chunk of their own: a signed-out start parses
// only what the sign-in page needs. A signed-in start loads it at once (see startInterface).
export const LazyWorkspacePage = lazyPart(
  () => import('../layout/WorkspacePage').then((m) => m.WorkspacePage),
  // Its loading state, for a chunk that is not there by the first render.
  { fallback: <AppLoadingSkeleton /> },
);
