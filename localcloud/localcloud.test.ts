import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, beforeEach, describe, it } from 'node:test';
import { WebSocket } from 'ws';
import { LocalCloud } from './server';

let cloud: LocalCloud;
let base: string;
let control: string;
let port: number;
let dataDir: string;

before(async () => {
  dataDir = mkdtempSync(join(tmpdir(), 'localcloud-test-'));
  cloud = new LocalCloud({ port: 0, controlPort: 0, dataDir, log: () => {} });
  const ports = await cloud.listen();
  port = ports.port;
  base = `http://127.0.0.1:${port}/api/users`;
  control = `http://127.0.0.1:${ports.controlPort}`;
});

after(async () => {
  await cloud.close();
  rmSync(dataDir, { recursive: true, force: true });
});

beforeEach(async () => {
  await fetch(`${control}/reset`, { method: 'POST' });
});

async function call(method: string, path: string, token?: string, body?: unknown) {
  const res = await fetch(`${base}${path}`, {
    method,
    headers: { 'Content-Type': 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await res.text();
  // eslint-disable-next-line @typescript-eslint/no-explicit-any
  return { status: res.status, body: (text ? JSON.parse(text) : null) as any, headers: res.headers };
}

async function member(mobile: string): Promise<string> {
  const res = await fetch(`${control}/users`, { method: 'POST', body: JSON.stringify({ mobile }) });
  return ((await res.json()) as { token: string }).token;
}

type Frame = { event: string; channel?: string; data: unknown };

class Peer {
  readonly ws: WebSocket;
  readonly frames: Frame[] = [];
  private waiters: { pred: (f: Frame) => boolean; resolve: (f: Frame) => void }[] = [];
  constructor(key = 'kelu-local-key') {
    this.ws = new WebSocket(`ws://127.0.0.1:${port}/app/${key}?protocol=7&client=js&version=8.4.0`);
    this.ws.on('message', (raw) => {
      const f = JSON.parse(raw.toString()) as Frame;
      this.frames.push(f);
      for (const w of [...this.waiters]) {
        if (w.pred(f)) {
          this.waiters = this.waiters.filter((x) => x !== w);
          w.resolve(f);
        }
      }
    });
  }
  next(event: string): Promise<Frame> {
    const seen = this.frames.find((f) => f.event === event);
    if (seen) {
      this.frames.splice(this.frames.indexOf(seen), 1);
      return Promise.resolve(seen);
    }
    return new Promise((resolve) =>
      this.waiters.push({
        pred: (f) => f.event === event,
        resolve: (f) => {
          this.frames.splice(this.frames.indexOf(f), 1);
          resolve(f);
        },
      }),
    );
  }
  send(event: string, data: unknown) {
    this.ws.send(JSON.stringify({ event, data }));
  }
  async socketId(): Promise<string> {
    const f = await this.next('pusher:connection_established');
    return JSON.parse(f.data as string).socket_id;
  }
  async subscribe(token: string, channel: string): Promise<Frame> {
    const socketId = await this.socketId();
    const auth = await call('POST', '/broadcasting/auth', token, { socket_id: socketId, channel_name: channel });
    assert.equal(auth.status, 200);
    this.send('pusher:subscribe', { channel, auth: auth.body.auth });
    return this.next('pusher_internal:subscription_succeeded');
  }
  close() {
    this.ws.close();
  }
}

describe('sign-in and tokens', () => {
  it('signs in with the printed code and answers 401 without a valid token', async () => {
    type LoginBody = {
      success: boolean;
      status: boolean;
      errors: { code: string[] };
      data: { token: string; is_new: boolean };
    };
    const lines: string[] = [];
    const own = new LocalCloud({ port: 0, controlPort: 0, log: (l) => lines.push(l) });
    const p = await own.listen();
    try {
      const post = (body: unknown) =>
        fetch(`http://127.0.0.1:${p.port}/api/users/login`, { method: 'POST', body: JSON.stringify(body) }).then(
          async (r) => ({ status: r.status, body: (await r.json()) as LoginBody }),
        );
      const step1 = await post({ mobile: '09121234567', step: 1 });
      assert.equal(step1.status, 200);
      assert.equal(step1.body.success, true);
      const code = /code for 09121234567: (\d{6})$/.exec(lines.at(-1) ?? '')?.[1];
      assert.ok(code);
      const wrong = await post({ mobile: '09121234567', step: 2, code: code === '000000' ? '111111' : '000000' });
      assert.equal(wrong.status, 422);
      assert.ok(wrong.body.errors.code.length > 0);
      const good = await post({ mobile: '09121234567', step: 2, code });
      assert.equal(good.body.status, true);
      assert.equal(good.body.data.is_new, true);
      const again = await post({ mobile: '09121234567', step: 2, code });
      assert.equal(again.status, 422, 'a code is used once');
      const token = good.body.data.token as string;
      const info = await fetch(`http://127.0.0.1:${p.port}/api/users/userInfo`, {
        headers: { Authorization: `Bearer ${token}` },
      });
      assert.equal(((await info.json()) as { data: { mobile: string } }).data.mobile, '09121234567');
    } finally {
      await own.close();
    }
  });

  it('answers 401 on every endpoint for a missing, unknown or revoked token', async () => {
    for (const [m, path] of [
      ['GET', '/workspaces'],
      ['POST', '/folder/1/requests'],
      ['GET', '/nothing/here'],
    ]) {
      assert.equal((await call(m, path)).status, 401);
      assert.equal((await call(m, path, 'bogus')).status, 401);
    }
    const token = await member('09120000001');
    assert.equal((await call('GET', '/workspaces', token)).status, 200);
    await fetch(`${control}/faults/token`, { method: 'POST', body: JSON.stringify({ token }) });
    assert.equal((await call('GET', '/workspaces', token)).status, 401);
  });

  it('keeps no usable token in its data file', async () => {
    const token = await member('09120000002');
    const file = readFileSync(join(dataDir, 'state.json'), 'utf8');
    assert.ok(!file.includes(token));
  });
});

describe('REST', () => {
  it('answers CORS preflights and the connection check without a token', async () => {
    const pre = await fetch(`${base}/workspaces`, { method: 'OPTIONS', headers: { Origin: 'kelu://localhost' } });
    assert.equal(pre.status, 204);
    assert.match(pre.headers.get('access-control-allow-headers') ?? '', /Authorization/);
    const head = await fetch(base, { method: 'HEAD' });
    assert.equal(head.status, 200);
    assert.equal(head.headers.get('access-control-allow-origin'), '*');
  });

  it('builds the tree from creates and keeps the envelope', async () => {
    const token = await member('09120000003');
    const list = await call('GET', '/workspaces', token);
    assert.equal(list.body.status, true);
    const wid = list.body.data.workspaces[0].id;
    await call('POST', `/workspace/${wid}/projects`, token, { name: 'P', color: '#123456' });
    let tree = (await call('GET', `/workspaces/${wid}`, token)).body.data;
    const pid = tree.projects.find((p: { name: string }) => p.name === 'P').id;
    const folder = (await call('POST', `/project/${pid}/folders`, token, { name: 'F' })).body.data;
    const child = (await call('POST', `/folder/${folder.id}/children`, token, { name: 'C' })).body.data;
    const r1 = (
      await call('POST', `/folder/${child.id}/requests`, token, { name: 'R1', method: 'get', url: 'http://x/{{id}}' })
    ).body.data;
    const r2 = (await call('POST', `/folder/${child.id}/requests`, token, { name: 'R2' })).body.data;
    await call('PATCH', `/folder/${child.id}/requests/reorder`, token, { order: [r2.id, r1.id] });
    const ex = (
      await call('POST', `/request/${r1.id}/examples`, token, {
        name: 'E',
        response: '{}',
        response_info: '{"status":201}',
      })
    ).body.data;
    assert.equal(ex.status, '201');
    tree = (await call('GET', `/workspaces/${wid}`, token)).body.data;
    const p = tree.projects.find((x: { id: number }) => x.id === pid);
    const c = p.folders[0].children[0];
    assert.deepEqual(
      c.requests.map((r: { name: string }) => r.name),
      ['R2', 'R1'],
    );
    assert.equal(c.requests[1].method, 'GET');
    assert.equal(c.requests[1].examples[0].name, 'E');
    const bad = await call('POST', `/project/${pid}/folders`, token, { name: '  ' });
    assert.equal(bad.status, 422);
    assert.equal(bad.body.status, false);
    assert.ok(bad.body.errors.name[0]);
  });

  it('lets members edit content and only the owner manage invitations', async () => {
    const owner = await member('09120000004');
    const guest = await member('09120000005');
    const wid = (await call('GET', '/workspaces', owner)).body.data.workspaces[0].id;
    assert.equal((await call('GET', `/workspaces/${wid}`, guest)).status, 403);
    await call('POST', `/workspace/${wid}/invitations`, owner, { mobile: '09120000005' });
    const inbox = (await call('GET', '/invitations', guest)).body.data;
    assert.equal(inbox[0].status, 'pending');
    await call('PATCH', `/invitations/${inbox[0].id}`, guest, { status: 'accepted' });
    const lists = (await call('GET', '/workspaces', guest)).body.data;
    assert.equal(lists.invited_workspaces[0].id, wid);
    assert.equal((await call('POST', `/workspace/${wid}/projects`, guest, { name: 'G' })).status, 201);
    assert.equal((await call('GET', `/workspace/${wid}/invitations`, guest)).status, 403);
    assert.equal((await call('DELETE', `/workspaces/${wid}`, guest)).status, 403);
  });

  it('refuses bad invitations and answers, and lets a rejected number be invited again', async () => {
    const owner = await member('09120000011');
    const guest = await member('09120000012');
    const wid = (await call('GET', '/workspaces', owner)).body.data.workspaces[0].id;
    const invite = (mobile: unknown) => call('POST', `/workspace/${wid}/invitations`, owner, { mobile });
    for (const [mobile, status] of [
      ['12', 422],
      ['09120000011', 422],
      ['09120000012', 201],
      [' 09120000012 ', 422],
    ] as const) {
      const res = await invite(mobile);
      assert.equal(res.status, status, String(mobile));
      if (status !== 201) assert.equal(res.body.status, false);
    }
    assert.equal((await call('POST', `/workspace/${wid}/invitations`, guest, { mobile: '09120000013' })).status, 403);
    const [inv] = (await call('GET', '/invitations', guest)).body.data;
    assert.equal((await call('PATCH', `/invitations/${inv.id}`, guest, { status: 'maybe' })).status, 422);
    assert.equal((await call('PATCH', `/invitations/${inv.id}`, owner, { status: 'accepted' })).status, 404);
    assert.equal((await call('PATCH', `/invitations/${inv.id}`, guest, { status: 'rejected' })).status, 200);
    assert.equal((await call('PATCH', `/invitations/${inv.id}`, guest, { status: 'accepted' })).status, 422);
    // Rejected: gone from the owner's list, kept in the member's inbox, and open to a new invite.
    assert.deepEqual((await call('GET', `/workspace/${wid}/invitations`, owner)).body.data, []);
    assert.equal((await call('GET', '/invitations', guest)).body.data[0].status, 'rejected');
    assert.equal((await invite('09120000012')).status, 201);
  });

  it('revoking a member takes away the workspace and its live channel', async () => {
    const owner = await member('09120000014');
    const guest = await member('09120000015');
    const wid = (await call('GET', '/workspaces', owner)).body.data.workspaces[0].id;
    const channel = `private-workspace.${wid}`;
    await call('POST', `/workspace/${wid}/invitations`, owner, { mobile: '09120000015' });
    const [inv] = (await call('GET', '/invitations', guest)).body.data;
    await call('PATCH', `/invitations/${inv.id}`, guest, { status: 'accepted' });
    const ownerPeer = new Peer();
    const guestPeer = new Peer();
    await ownerPeer.subscribe(owner, channel);
    await guestPeer.subscribe(guest, channel);
    const emit = async () => {
      const res = await fetch(`${control}/emit`, {
        method: 'POST',
        body: JSON.stringify({ workspaceId: wid, event: 'project.imported', payload: { workspace_id: wid } }),
      });
      return ((await res.json()) as { delivered: number }).delivered;
    };
    assert.equal(await emit(), 2);
    const [listed] = (await call('GET', `/workspace/${wid}/invitations`, owner)).body.data;
    assert.equal(listed.status, 'accepted');
    assert.equal((await call('DELETE', `/workspace/${wid}/invitations/${listed.id}`, owner)).status, 200);
    assert.equal(await emit(), 1);
    assert.equal((await call('GET', `/workspaces/${wid}`, guest)).status, 403);
    assert.deepEqual((await call('GET', '/workspaces', guest)).body.data.invited_workspaces, []);
    ownerPeer.close();
    guestPeer.close();
  });

  it('imports a Postman collection into a project and exports it back', async () => {
    const token = await member('09120000006');
    const wid = (await call('GET', '/workspaces', token)).body.data.workspaces[0].id;
    const doc = {
      info: { name: 'Shop', schema: 'https://schema.getpostman.com/json/collection/v2.1.0/collection.json' },
      variable: [{ key: 'host', value: 'http://127.0.0.1' }],
      item: [
        {
          name: 'Orders',
          item: [
            {
              name: 'List',
              request: {
                method: 'GET',
                url: { raw: '{{host}}/orders?page=1', query: [{ key: 'page', value: '1' }] },
                header: [{ key: 'X-A', value: 'b', disabled: true }],
                auth: { type: 'bearer', bearer: [{ key: 'token', value: 't0k' }] },
              },
              response: [
                {
                  name: 'OK',
                  code: 200,
                  status: 'OK',
                  header: [{ key: 'Content-Type', value: 'application/json' }],
                  body: '[]',
                },
              ],
            },
          ],
        },
        { name: 'Loose', request: { method: 'POST', url: '{{host}}/x', body: { mode: 'raw', raw: '{"a":1}' } } },
      ],
    };
    const imported = await call('POST', `/workspace/${wid}/import`, token, doc);
    assert.equal(imported.status, 201);
    const project = imported.body.data;
    assert.equal(project.name, 'Shop');
    assert.equal(project.environments[0].name, 'host');
    const list = project.folders.find((f: { name: string }) => f.name === 'Orders').requests[0];
    assert.equal(list.auth_type, 'bearer_token');
    assert.deepEqual(JSON.parse(list.headers)[0], { key: 'X-A', value: 'b', disabled: true, order: 1, status: 0 });
    assert.equal(list.examples[0].status, '200');
    const exported = await call('GET', `/workspace/${wid}/projects/${project.id}/export`, token);
    assert.equal(exported.body.info.name, 'Shop');
    const again = await call('POST', `/workspace/${wid}/import`, token, exported.body);
    const twin = again.body.data.folders.find((f: { name: string }) => f.name === 'Orders').requests[0];
    for (const k of ['method', 'url', 'params', 'headers', 'auth_type', 'auth']) assert.equal(twin[k], list[k], k);
  });

  it('applies injected status and body faults, then forgets them', async () => {
    const token = await member('09120000007');
    await fetch(`${control}/faults/rest`, {
      method: 'POST',
      body: JSON.stringify({
        method: 'GET',
        path: '^/workspaces$',
        status: 500,
        body: { status: false, message: 'Boom' },
        times: 1,
      }),
    });
    const failed = await call('GET', '/workspaces', token);
    assert.equal(failed.status, 500);
    assert.equal(failed.body.message, 'Boom');
    assert.equal((await call('GET', '/workspaces', token)).status, 200);
  });
});

describe('live sync', () => {
  it('closes a socket with an unknown key with pusher:error 4001', async () => {
    const peer = new Peer('wrong-key');
    const err = await peer.next('pusher:error');
    assert.equal((err.data as { code: number }).code, 4001);
    peer.close();
  });

  it('checks the channel signature', async () => {
    const token = await member('09120000008');
    const wid = (await call('GET', '/workspaces', token)).body.data.workspaces[0].id;
    const peer = new Peer();
    const socketId = await peer.socketId();
    const channel = `private-workspace.${wid}`;
    const auth = (await call('POST', '/broadcasting/auth', token, { socket_id: socketId, channel_name: channel })).body
      .auth;
    peer.send('pusher:subscribe', { channel, auth: `${auth.slice(0, -1)}${auth.endsWith('0') ? '1' : '0'}` });
    await peer.next('pusher:subscription_error');
    peer.send('pusher:subscribe', { channel: `private-workspace.${wid + 1}`, auth });
    await peer.next('pusher:subscription_error');
    peer.send('pusher:subscribe', { channel, auth });
    const ok = await peer.next('pusher_internal:subscription_succeeded');
    assert.equal(ok.channel, channel);
    const outsider = await member('09120000009');
    assert.equal(
      (await call('POST', '/broadcasting/auth', outsider, { socket_id: socketId, channel_name: channel })).status,
      403,
    );
    assert.equal(
      (await call('POST', '/broadcasting/auth', undefined, { socket_id: socketId, channel_name: channel })).status,
      401,
    );
    peer.close();
  });

  it('answers ping with pong, and stops when told to', async () => {
    const peer = new Peer();
    await peer.socketId();
    peer.send('pusher:ping', {});
    await peer.next('pusher:pong');
    await fetch(`${control}/faults/socket`, { method: 'POST', body: JSON.stringify({ noPong: true }) });
    peer.send('pusher:ping', {});
    peer.send('pusher:unsubscribe', { channel: 'none' });
    // A marker emitted after the ping shows that the ping went unanswered.
    await fetch(`${control}/emit`, {
      method: 'POST',
      body: JSON.stringify({ channel: 'public-marker', event: 'x', payload: {} }),
    });
    peer.send('pusher:subscribe', { channel: 'public-marker' });
    await peer.next('pusher_internal:subscription_succeeded');
    assert.equal(peer.frames.filter((f) => f.event === 'pusher:pong').length, 0);
    peer.close();
  });

  it('broadcasts every change to every subscriber, the actor included', async () => {
    const token = await member('09120000010');
    const wid = (await call('GET', '/workspaces', token)).body.data.workspaces[0].id;
    const channel = `private-workspace.${wid}`;
    const actor = new Peer();
    const other = new Peer();
    await actor.subscribe(token, channel);
    await other.subscribe(token, channel);
    await call('POST', `/workspace/${wid}/projects`, token, { name: 'Live' });
    for (const peer of [actor, other]) {
      const f = await peer.next('project.created');
      assert.equal(f.channel, channel);
      assert.equal(typeof f.data, 'string');
      assert.equal(JSON.parse(f.data as string).project.name, 'Live');
    }
    const res = await fetch(`${control}/emit`, {
      method: 'POST',
      body: JSON.stringify({ workspaceId: wid, event: 'folder.deleted', payload: { folder: { id: 9 } } }),
    });
    assert.equal(((await res.json()) as { delivered: number }).delivered, 2);
    await actor.next('folder.deleted');
    actor.close();
    other.close();
  });
});

describe('live sync membership', () => {
  it('broadcasts each REST change under its event name and payload member', async () => {
    const token = await member('09120000020');
    const wid = (await call('GET', '/workspaces', token)).body.data.workspaces[0].id;
    const peer = new Peer();
    await peer.subscribe(token, `private-workspace.${wid}`);
    const project = (await call('POST', `/workspace/${wid}/projects`, token, { name: 'P', color: '#f00' })).body;
    const pid = (await peer.next('project.created').then((f) => JSON.parse(f.data as string))).project.id;
    assert.equal(project.status, true);
    const folder = (await call('POST', `/project/${pid}/folders`, token, { name: 'F' })).body.data;
    const request = (
      await call('POST', `/folder/${folder.id}/requests`, token, { name: 'R', method: 'GET', url: 'http://x' })
    ).body.data;
    const steps: [string, string, unknown, string, string][] = [
      ['PATCH', `/workspace/${wid}/projects/${pid}`, { name: 'P2' }, 'project.updated', 'project'],
      ['PATCH', `/project/${pid}/folders/${folder.id}`, { name: 'F2' }, 'folder.updated', 'folder'],
      ['PATCH', `/folder/${folder.id}/requests/${request.id}`, { name: 'R2' }, 'request.updated', 'request'],
      ['PATCH', `/folder/${folder.id}/requests/reorder`, { order: [request.id] }, 'requests.reordered', 'reorder'],
      [
        'POST',
        `/request/${request.id}/examples`,
        { name: 'E', method: 'GET', url: 'http://x' },
        'example.created',
        'example',
      ],
      ['POST', `/project/${pid}/environments`, { name: 'v', value: '1' }, 'environment.created', 'environment'],
      ['DELETE', `/folder/${folder.id}/requests/${request.id}`, undefined, 'request.deleted', 'request'],
      ['PATCH', `/workspaces/${wid}`, { name: 'W2' }, 'workspace.updated', 'workspace'],
    ];
    for (const [method, path, body, event, memberName] of steps) {
      assert.equal((await call(method, path, token, body)).status < 300, true, `${method} ${path}`);
      const payload = JSON.parse((await peer.next(event)).data as string);
      assert.equal(typeof payload[memberName], 'object', event);
    }
    peer.close();
  });

  it('stops sending to a removed member and to the sockets of a deleted workspace', async () => {
    const owner = await member('09120000021');
    const guestMobile = '09120000022';
    const guest = await member(guestMobile);
    const created = await call('POST', '/workspaces', owner, { name: 'Shared' });
    assert.equal(created.status < 300, true);
    const shared = (await call('GET', '/workspaces', owner)).body.data.workspaces.find(
      (w: { name: string }) => w.name === 'Shared',
    );
    await call('POST', `/workspace/${shared.id}/invitations`, owner, { mobile: guestMobile });
    const invitation = (await call('GET', '/invitations', guest)).body.data[0];
    await call('PATCH', `/invitations/${invitation.id}`, guest, { status: 'accepted' });
    const channel = `private-workspace.${shared.id}`;
    const ownerPeer = new Peer();
    const guestPeer = new Peer();
    await ownerPeer.subscribe(owner, channel);
    await guestPeer.subscribe(guest, channel);
    await call('PATCH', `/workspaces/${shared.id}`, owner, { name: 'Shared 2' });
    await guestPeer.next('workspace.updated');
    const listed = (await call('GET', `/workspace/${shared.id}/invitations`, owner)).body.data[0];
    await call('DELETE', `/workspace/${shared.id}/invitations/${listed.id}`, owner);
    await call('PATCH', `/workspaces/${shared.id}`, owner, { name: 'Shared 3' });
    await ownerPeer.next('workspace.updated');
    await ownerPeer.next('workspace.updated');
    assert.equal(guestPeer.frames.filter((f) => f.event === 'workspace.updated').length, 0);
    await call('DELETE', `/workspaces/${shared.id}`, owner);
    await ownerPeer.next('workspace.deleted');
    const subs = (await (await fetch(`${control}/subscriptions`)).json()) as Record<string, number>;
    assert.equal(subs[channel], undefined);
    ownerPeer.close();
    guestPeer.close();
  });
});

describe('project variables', () => {
  it('creates, edits and deletes variables in the envelope, refuses bad ones, and broadcasts each change', async () => {
    const token = await member('09120000011');
    const stranger = await member('09120000012');
    const wid = (await call('GET', '/workspaces', token)).body.data.workspaces[0].id;
    await call('POST', `/workspace/${wid}/projects`, token, { name: 'Vars' });
    const tree = (await call('GET', `/workspaces/${wid}`, token)).body.data;
    const pid = tree.projects.find((p: { name: string }) => p.name === 'Vars').id;
    const peer = new Peer();
    await peer.subscribe(token, `private-workspace.${wid}`);

    const created = await call('POST', `/project/${pid}/environments`, token, { name: ' host ', value: 'a.test' });
    assert.equal(created.status, 201);
    assert.equal(created.body.status, true);
    const v = created.body.data;
    assert.deepEqual(v, { id: v.id, project_id: pid, name: 'host', value: 'a.test' });
    assert.deepEqual(JSON.parse((await peer.next('environment.created')).data as string).environment, v);

    const updated = await call('PATCH', `/project/${pid}/environments/${v.id}`, token, { name: 'host', value: '' });
    assert.equal(updated.body.data.value, '');
    assert.equal(JSON.parse((await peer.next('environment.updated')).data as string).environment.value, '');
    const inTree = (await call('GET', `/workspaces/${wid}`, token)).body.data.projects.find(
      (p: { id: number }) => p.id === pid,
    ).environments;
    assert.deepEqual(inTree, [{ id: v.id, project_id: pid, name: 'host', value: '' }]);

    for (const [method, path, who, body, status] of [
      ['POST', `/project/${pid}/environments`, token, { name: '  ', value: 'x' }, 422],
      ['PATCH', `/project/${pid}/environments/${v.id}`, token, { name: '' }, 422],
      ['PATCH', `/project/${pid}/environments/999999`, token, { value: 'x' }, 404],
      ['DELETE', `/project/999999/environments/${v.id}`, token, undefined, 404],
      ['POST', `/project/${pid}/environments`, stranger, { name: 'x', value: 'y' }, 403],
      ['DELETE', `/project/${pid}/environments/${v.id}`, stranger, undefined, 403],
    ] as const) {
      const res = await call(method, path, who, body);
      assert.equal(res.status, status, `${method} ${path}`);
      assert.equal(res.body.status, false);
    }

    const deleted = await call('DELETE', `/project/${pid}/environments/${v.id}`, token);
    assert.equal(deleted.body.status, true);
    assert.deepEqual(JSON.parse((await peer.next('environment.deleted')).data as string).environment, {
      id: v.id,
      project_id: pid,
    });
    peer.close();
  });
});

describe('faults', () => {
  const post = (path: string, body: unknown) =>
    fetch(`${control}${path}`, { method: 'POST', body: JSON.stringify(body) });

  it('answers channel authorisation with an injected status, then normally again', async () => {
    const token = await member('09120000011');
    const wid = (await call('GET', '/workspaces', token)).body.data.workspaces[0].id;
    const body = { socket_id: '1.2', channel_name: `private-workspace.${wid}` };
    for (const status of [401, 500]) {
      await post('/faults/socket', { authStatus: status });
      assert.equal((await call('POST', '/broadcasting/auth', token, body)).status, status);
    }
    await fetch(`${control}/faults`, { method: 'DELETE' });
    assert.equal((await call('POST', '/broadcasting/auth', token, body)).status, 200);
  });

  it('refuses sockets while told to and drops open ones', async () => {
    await post('/faults/socket', { refuse: true });
    const refused = new WebSocket(`ws://127.0.0.1:${port}/app/kelu-local-key`);
    await new Promise<void>((resolve) => refused.once('error', () => resolve()));
    await post('/faults/socket', { refuse: false });
    const peer = new Peer();
    await peer.socketId();
    const closed = new Promise<void>((resolve) => peer.ws.once('close', () => resolve()));
    const dropped = await (await post('/socket/drop', {})).json();
    assert.equal((dropped as { dropped: number }).dropped, 1);
    await closed;
  });

  it('cuts a body short when told to truncate', async () => {
    const token = await member('09120000012');
    await post('/faults/rest', { method: 'GET', path: '^/workspaces$', truncate: true, times: 1 });
    await assert.rejects(call('GET', '/workspaces', token));
    assert.equal((await call('GET', '/workspaces', token)).status, 200);
  });
});
