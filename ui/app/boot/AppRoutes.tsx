import { lazy, Suspense } from 'react';
import { Route, Routes } from 'react-router';
import { SignInPage } from '../../cloud/session/SignInPage';
import { AppCloseGuard } from '../close/AppCloseGuard';
import { lazyPart } from '../../base/common/lazyPart';
import { HomeRoute } from './HomeRoute';

// The documentation wizard carries the page builder and its script: loaded when it is opened,
// not with the first page. The referral page shows once, to a new member.
const ReferralPage = lazyPart(() => import('../onboarding/ReferralPage').then((m) => m.ReferralPage));
const ExportDocsPage = lazy(() =>
  import('../../files/docs/ExportDocsPage').then((m) => ({ default: m.ExportDocsPage })),
);

/** The four pages; any other path renders nothing but the close guard. */
export function AppRoutes() {
  return (
    <>
      <Routes>
        <Route path="/" element={<HomeRoute />} />
        <Route path="/login" element={<SignInPage />} />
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
