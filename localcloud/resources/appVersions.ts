// The published application versions, as configured at start.
import type { Access } from './access';
import { ok, type Route } from './kit';

export function appVersionRoutes(a: Access): Route[] {
  return [['GET', /^\/appVersions$/, () => ok(a.d.app_versions)]];
}
