// Sign-in by mobile number and one-time code, new members (with their sample workspace), and
// the signed-in user's own record.
import { randomInt } from 'node:crypto';
import type { Folder, Project, User } from '../state';
import type { Access } from './access';
import { failReply, MOBILE_PATTERN, now, ok, type Reply, type Route } from './kit';
import { addWorkspace } from './workspaces';

export function authRoutes(): Route[] {
  return [
    [
      'GET',
      /^\/userInfo$/,
      (c) => ok({ id: c.user.id, name: c.user.name, mobile: c.user.mobile, email: c.user.email }),
    ],
  ];
}

/** POST /login, the one call without a token: step 1 sends a code, step 2 trades it for one. */
export function login(a: Access, raw: unknown): Reply {
  const body = (typeof raw === 'object' && raw !== null ? raw : {}) as Record<string, unknown>;
  const mobile = typeof body.mobile === 'string' ? body.mobile.trim() : '';
  if (!MOBILE_PATTERN.test(mobile)) {
    return failReply(422, 'The mobile number is invalid.', { mobile: ['Enter a mobile number of 10 to 15 digits.'] });
  }
  const step = Number(body.step);
  if (step === 1) {
    const code = String(randomInt(0, 1_000_000)).padStart(6, '0');
    a.store.codes.set(mobile, { code, expires_at: Date.now() + 10 * 60_000, attempts: 0 });
    a.store.lastCodes.set(mobile, code);
    a.options.printCode(mobile, code);
    return { status: 200, body: { success: true, status: true, message: 'Verification code sent.' } };
  }
  if (step === 2) {
    const code = typeof body.code === 'string' || typeof body.code === 'number' ? String(body.code).trim() : '';
    const pending = a.store.codes.get(mobile);
    const bad = () =>
      failReply(422, 'Invalid or expired code.', { code: ['The verification code is invalid or has expired.'] });
    if (!pending || pending.expires_at < Date.now()) {
      a.store.codes.delete(mobile);
      return bad();
    }
    if (pending.code !== code) {
      pending.attempts += 1;
      if (pending.attempts >= 5) a.store.codes.delete(mobile);
      return bad();
    }
    a.store.codes.delete(mobile);
    let user = a.d.users.find((u) => u.mobile === mobile);
    const isNew = !user;
    if (!user) user = createUser(a, mobile);
    const token = a.issueToken(user);
    a.commit();
    return {
      status: 200,
      body: { success: true, status: true, message: 'Signed in.', data: { token, is_new: isNew } },
    };
  }
  return failReply(422, 'The step field is invalid.', { step: ['The step must be 1 or 2.'] });
}

export function createUser(a: Access, mobile: string): User {
  const user: User = { id: a.store.nextId('user'), mobile, name: null, email: null, created_at: now() };
  a.d.users.push(user);
  if (a.options.seedNewUsers) seedWorkspace(a, user);
  return user;
}

function seedWorkspace(a: Access, user: User): void {
  const w = addWorkspace(a, user, 'My Workspace');
  const p: Project = {
    id: a.store.nextId('project'),
    workspace_id: w.id,
    name: 'Sample API',
    color: '#ff6c37',
    created_at: now(),
  };
  a.d.projects.push(p);
  const f: Folder = { id: a.store.nextId('folder'), project_id: p.id, parent_id: null, name: 'Getting started' };
  a.d.folders.push(f);
  a.d.requests.push({
    id: a.store.nextId('request'),
    folder_id: f.id,
    order: 1,
    name: 'Ping the local cloud',
    method: 'GET',
    url: '{{baseUrl}}/api/users/ping',
    params: '[]',
    headers: '[]',
    body_type: 'none',
    body: '',
    auth_type: '',
    auth: '',
    auth_send: '',
  });
  a.d.environments.push({
    id: a.store.nextId('environment'),
    project_id: p.id,
    name: 'baseUrl',
    value: a.origin,
  });
}
