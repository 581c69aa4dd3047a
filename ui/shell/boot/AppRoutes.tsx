import { Route, Routes } from 'react-router';
import { SignInPage } from '../../cloud/session/SignInPage';
import { ExportDocsPage } from '../../files/docs/ExportDocsPage';
import { AppCloseGuard } from '../close/AppCloseGuard';
import { ReferralPage } from '../onboarding/ReferralPage';
import { HomeRoute } from './HomeRoute';

/** The four pages; any other path renders nothing but the close guard. */
export function AppRoutes() {
  return (
    <>
      <Routes>
        <Route path="/" element={<HomeRoute />} />
        <Route path="/login" element={<SignInPage />} />
        <Route path="/referral" element={<ReferralPage />} />
        <Route path="/export-docs" element={<ExportDocsPage />} />
        <Route path="*" element={null} />
      </Routes>
      <AppCloseGuard />
    </>
  );
}
