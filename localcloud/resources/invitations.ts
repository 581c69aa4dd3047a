// Invitations: the owner invites by mobile number, lists and revokes; the invited member lists
// theirs and accepts or rejects.
import { workspaceChannel } from '../realtime';
import type { Access } from './access';
import { Fail, MOBILE_PATTERN, now, ok, type Ctx, type Reply, type Route } from './kit';

export function invitationRoutes(a: Access): Route[] {
  return [
    ['GET', /^\/workspace\/(\d+)\/invitations$/, (c) => workspaceInvitations(a, c)],
    ['POST', /^\/workspace\/(\d+)\/invitations$/, (c) => invite(a, c)],
    ['DELETE', /^\/workspace\/(\d+)\/invitations\/(\d+)$/, (c) => revokeInvitation(a, c)],
    ['GET', /^\/invitations$/, (c) => myInvitations(a, c)],
    ['PATCH', /^\/invitations\/(\d+)$/, (c) => respondToInvitation(a, c)],
  ];
}

function workspaceInvitations(a: Access, c: Ctx): Reply {
  const w = a.ownWorkspace(c.user, c.p[0]);
  const list = a.d.invitations
    .filter((i) => i.workspace_id === w.id && i.status !== 'rejected')
    .map((i) => {
      const u = a.d.users.find((x) => x.mobile === i.mobile);
      return {
        id: i.id,
        status: i.status,
        user: { name: u?.name ?? null, mobile: i.mobile },
        created_at: i.created_at,
      };
    });
  return ok(list);
}

function invite(a: Access, c: Ctx): Reply {
  const w = a.ownWorkspace(c.user, c.p[0]);
  const mobile = typeof c.body.mobile === 'string' ? c.body.mobile.trim() : '';
  if (!MOBILE_PATTERN.test(mobile)) {
    throw new Fail(422, 'The mobile number is invalid.', { mobile: ['Enter a mobile number of 10 to 15 digits.'] });
  }
  if (mobile === c.user.mobile)
    throw new Fail(422, 'You cannot invite yourself.', { mobile: ['You cannot invite yourself.'] });
  const existing = a.d.invitations.find(
    (i) => i.workspace_id === w.id && i.mobile === mobile && i.status !== 'rejected',
  );
  if (existing) throw new Fail(422, 'This number is already invited.', { mobile: ['This number is already invited.'] });
  const inv = {
    id: a.store.nextId('invitation'),
    workspace_id: w.id,
    mobile,
    status: 'pending' as const,
    created_at: now(),
  };
  a.d.invitations.push(inv);
  a.commit();
  return ok({ id: inv.id, status: inv.status }, 'Invitation sent.', 201);
}

function revokeInvitation(a: Access, c: Ctx): Reply {
  const w = a.ownWorkspace(c.user, c.p[0]);
  const inv = a.d.invitations.find((i) => i.id === c.p[1] && i.workspace_id === w.id);
  if (!inv) throw new Fail(404, 'Invitation not found.');
  a.d.invitations = a.d.invitations.filter((i) => i.id !== inv.id);
  a.commit();
  // A removed member's open sockets stop hearing the workspace at once.
  const removed = a.d.users.find((u) => u.mobile === inv.mobile);
  if (removed && !a.isMember(removed, w)) a.realtime.evictUser(workspaceChannel(w.id), removed.id);
  return ok(null, inv.status === 'accepted' ? 'Member removed.' : 'Invitation cancelled.');
}

function myInvitations(a: Access, c: Ctx): Reply {
  const list = a.d.invitations
    .filter((i) => i.mobile === c.user.mobile)
    .map((i) => ({
      id: i.id,
      workspace: a.d.workspaces.find((w) => w.id === i.workspace_id)?.name ?? '',
      status: i.status,
      created_at: i.created_at,
    }));
  return ok(list);
}

function respondToInvitation(a: Access, c: Ctx): Reply {
  const inv = a.d.invitations.find((i) => i.id === c.p[0] && i.mobile === c.user.mobile);
  if (!inv) throw new Fail(404, 'Invitation not found.');
  const status = c.body.status;
  if (status !== 'accepted' && status !== 'rejected') {
    throw new Fail(422, 'The status is invalid.', { status: ['The status must be accepted or rejected.'] });
  }
  if (inv.status !== 'pending') throw new Fail(422, 'This invitation was already answered.');
  inv.status = status;
  a.commit();
  return ok(
    { id: inv.id, status: inv.status },
    status === 'accepted' ? 'Invitation accepted.' : 'Invitation rejected.',
  );
}
