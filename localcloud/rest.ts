// The REST interface under /api/users: bearer tokens and routing. Each resource lives in its own
// module under resources/ and hands its routes to the table below; a new resource adds one import
// and one line there.
import type { Realtime } from './realtime';
import type { Store, User } from './state';
import { Access, type RestOptions } from './resources/access';
import { appVersionRoutes } from './resources/appVersions';
import { authRoutes, createUser, login } from './resources/auth';
import { environmentRoutes } from './resources/environments';
import { exampleRoutes } from './resources/examples';
import { folderRoutes } from './resources/folders';
import { importExportRoutes } from './resources/importExport';
import { invitationRoutes } from './resources/invitations';
import { Fail, failReply, ok, type Reply, type Route } from './resources/kit';
import { projectRoutes } from './resources/projects';
import { referralRoutes } from './resources/referrals';
import { requestRoutes } from './resources/requests';
import { workspaceRoutes } from './resources/workspaces';

export { failReply, type Reply, type RestOptions };

export class Rest extends Access {
  private readonly routes: Route[];

  constructor(store: Store, realtime: Realtime, options: RestOptions) {
    super(store, realtime, options);
    this.routes = [
      ...authRoutes(),
      ...workspaceRoutes(this),
      ...projectRoutes(this),
      ...importExportRoutes(this),
      ...folderRoutes(this),
      ...requestRoutes(this),
      ...exampleRoutes(this),
      ...environmentRoutes(this),
      ...invitationRoutes(this),
      ...referralRoutes(this),
      ...appVersionRoutes(this),
    ];
  }

  createUser(mobile: string): User {
    return createUser(this, mobile);
  }

  /** Answers one call; `path` is relative to /api/users and begins with "/". */
  handle(method: string, path: string, rawBody: unknown, authorization: string | undefined): Reply {
    try {
      if (method === 'POST' && path === '/login') return login(this, rawBody);
      if (method === 'GET' && path === '/ping') return ok({ pong: true }, 'pong');
      const token = /^Bearer\s+(.+)$/i.exec(authorization ?? '')?.[1]?.trim() ?? '';
      const user = this.userForToken(token);
      let matchedPath = false;
      for (const [m, re, fn] of this.routes) {
        const hit = re.exec(path);
        if (!hit) continue;
        matchedPath = true;
        if (m !== method) continue;
        if (!user) return failReply(401, 'Unauthenticated.');
        const body =
          typeof rawBody === 'object' && rawBody !== null && !Array.isArray(rawBody)
            ? (rawBody as Record<string, unknown>)
            : {};
        return fn({ method, path, p: hit.slice(1).map(Number), body, rawBody, user, token });
      }
      if (!user) return failReply(401, 'Unauthenticated.');
      return failReply(matchedPath ? 405 : 404, matchedPath ? 'Method not allowed.' : 'Not found.');
    } catch (e) {
      if (e instanceof Fail) return failReply(e.status, e.message, e.errors);
      throw e;
    }
  }
}
