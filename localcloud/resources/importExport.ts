// A project out as a collection document, and a collection document in as a new project.
import { collectionToProject, projectToCollection } from '../postman';
import { projectRecord } from '../tree';
import type { Access } from './access';
import { failReply, ok, type Ctx, type Reply, type Route } from './kit';
import { projectIn } from './projects';

export function importExportRoutes(a: Access): Route[] {
  return [
    ['GET', /^\/workspace\/(\d+)\/projects\/(\d+)\/export$/, (c) => exportProject(a, c)],
    ['POST', /^\/workspace\/(\d+)\/import$/, (c) => importCollection(a, c)],
  ];
}

function exportProject(a: Access, c: Ctx): Reply {
  const { p } = projectIn(a, c);
  return { status: 200, body: projectToCollection(a.d, p) };
}

function importCollection(a: Access, c: Ctx): Reply {
  const w = a.workspace(c.user, c.p[0]);
  const doc = c.rawBody;
  if (
    typeof doc !== 'object' ||
    doc === null ||
    Array.isArray(doc) ||
    !Array.isArray((doc as { item?: unknown }).item)
  ) {
    return failReply(422, 'The file is not a Postman Collection v2.1 document.', {
      collection: ['The file is not a Postman Collection v2.1 document.'],
    });
  }
  const p = collectionToProject(a.store, w.id, doc as Record<string, unknown>);
  a.commit();
  a.emit(w, 'project.imported', { workspace_id: w.id });
  return ok(projectRecord(a.d, p), 'Collection imported.', 201);
}
