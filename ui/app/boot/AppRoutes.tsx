import { lazy, Suspense, useEffect } from 'react';
import { Route, Routes } from 'react-router';
import { SignInPage } from '../../cloud/session/SignInPage';
import { AppCloseGuard } from '../close/AppCloseGuard';
import { lazyPart } from '../../base/common/lazyPart';
import { HomeRoute } from './HomeRoute';
import { LazyWorkspacePage } from './lazyWorkspacePage';

// The documentation wizard carries the page builder and its script: loaded when it is opened,
// not with the first page. The referral page shows once, to a new member.
const ReferralPage = lazyPart(() => import('../onboarding/ReferralPage').then((m) => m.ReferralPage));
const ExportDocsPage = lazy(() =>
  import('../../files/docs/ExportDocsPage').then((m) => ({ default: m.ExportDocsPage })),
);

/** How long after the sign-in page shows the workspace page's chunk is loaded, for after the sign-in. */
const WORKSPACE_PRELOAD_MS = 1000;

function SignInRoute() {
  useEffect(() => {
    const timer = setTimeout(() => void LazyWorkspacePage.load().catch(() => {}), WORKSPACE_PRELOAD_MS);
    return () => clearTimeout(timer);
  }, []);
  return <SignInPage />;
}

/** The four pages; any other path renders nothing but the close guard. */
export function AppRoutes() {
  return (
    <>
      <Routes>
        <Route path="/" element={<HomeRoute />} />
        <Route path="/login" element={<SignInRoute />} />
        <Route path="/referral" element={<ReferralPage />} />
        <Route
          path="/export-docs"
          element={
            <Suspense fallback={null}>
              <ExportDocsPage />
            </Suspense>
          }
        />
        <Route path="*" element={null} />
      </Routes>
      <AppCloseGuard />
    </>
  );
}
