// Referral codes that members apply.
import type { Access } from './access';
import { Fail, now, ok, type Ctx, type Reply, type Route } from './kit';

export function referralRoutes(a: Access): Route[] {
  return [['POST', /^\/referrals$/, (c) => applyReferral(a, c)]];
}

function applyReferral(a: Access, c: Ctx): Reply {
  const code = typeof c.body.referral_code === 'string' ? c.body.referral_code.trim() : '';
  if (!/^[A-Za-z0-9-]{4,32}$/.test(code)) {
    throw new Fail(422, 'The referral code is invalid.', { referral_code: ['The referral code is invalid.'] });
  }
  a.d.referrals.push({
    user_id: c.user.id,
    mobile: String(c.body.mobile ?? c.user.mobile),
    referral_code: code,
    created_at: now(),
  });
  a.commit();
  return ok(null, 'Referral applied.');
}
