// Folders, at the top of a project or inside another folder: create, rename or move (never into
// themselves, never out of the workspace), delete with their subtree, duplicate with contents.
import type { Folder, Project } from '../state';
import { deleteFolders, folderRecord, folderSubtree, sortedRequests } from '../tree';
import type { Access } from './access';
import { Fail, idOf, ok, requiredName, type Ctx, type Reply, type Route } from './kit';
import { copyRequest } from './requests';

export function folderRoutes(a: Access): Route[] {
  return [
    ['POST', /^\/project\/(\d+)\/folders$/, (c) => createFolder(a, c, a.project(c.user, c.p[0]).project, null)],
    ['PATCH', /^\/project\/(\d+)\/folders\/(\d+)$/, (c) => updateFolder(a, c, c.p[1])],
    ['DELETE', /^\/project\/(\d+)\/folders\/(\d+)$/, (c) => deleteFolder(a, c, c.p[1])],
    ['POST', /^\/project\/(\d+)\/folders\/(\d+)\/duplicate$/, (c) => duplicateFolder(a, c, c.p[1])],
    [
      'POST',
      /^\/folder\/(\d+)\/children$/,
      (c) => {
        const at = a.folder(c.user, c.p[0]);
        return createFolder(a, c, at.project, at.folder.id);
      },
    ],
    ['PATCH', /^\/folder\/(\d+)\/children\/(\d+)$/, (c) => updateFolder(a, c, c.p[1])],
    ['DELETE', /^\/folder\/(\d+)\/children\/(\d+)$/, (c) => deleteFolder(a, c, c.p[1])],
    ['POST', /^\/folder\/(\d+)\/children\/(\d+)\/duplicate$/, (c) => duplicateFolder(a, c, c.p[1])],
  ];
}

function createFolder(a: Access, c: Ctx, project: Project, parentId: number | null): Reply {
  const f: Folder = {
    id: a.store.nextId('folder'),
    project_id: project.id,
    parent_id: parentId,
    name: requiredName(c.body),
  };
  a.d.folders.push(f);
  a.commit();
  const record = folderRecord(a.d, f);
  a.emit(project.workspace_id, 'folder.created', { folder: record });
  return ok(record, 'Folder created.', 201);
}

function updateFolder(a: Access, c: Ctx, fid: number): Reply {
  const { folder, project } = a.folder(c.user, fid);
  const hasName = 'name' in c.body;
  const hasParent = 'parent_id' in c.body;
  if (!hasName && !hasParent) throw new Fail(422, 'Nothing to update.', { name: ['The name field is required.'] });
  if (hasName) folder.name = requiredName(c.body);
  if (hasParent) {
    const parent = idOf(c.body.parent_id);
    if (parent === undefined) throw new Fail(422, 'The parent is invalid.', { parent_id: ['The parent is invalid.'] });
    const targetProjectId = idOf(c.body.project_id) ?? project.id;
    const target = a.project(c.user, targetProjectId);
    if (target.ws.id !== project.workspace_id)
      throw new Fail(422, 'The folder cannot leave its workspace.', { project_id: ['The project is invalid.'] });
    if (parent !== null) {
      const p = a.folder(c.user, parent).folder;
      if (folderSubtree(a.d, folder.id).includes(p.id)) {
        throw new Fail(422, 'A folder cannot move into itself.', {
          parent_id: ['A folder cannot move into itself.'],
        });
      }
      folder.parent_id = p.id;
      folder.project_id = p.project_id;
    } else {
      folder.parent_id = null;
      folder.project_id = targetProjectId;
    }
    for (const id of folderSubtree(a.d, folder.id)) {
      const f = a.d.folders.find((x) => x.id === id)!;
      f.project_id = folder.project_id;
    }
  }
  a.commit();
  a.emit(project.workspace_id, 'folder.updated', {
    folder: { id: folder.id, name: folder.name, project_id: folder.project_id, parent_id: folder.parent_id },
  });
  return ok(folderRecord(a.d, folder), 'Folder updated.');
}

function deleteFolder(a: Access, c: Ctx, fid: number): Reply {
  const { folder, project } = a.folder(c.user, fid);
  deleteFolders(a.d, folderSubtree(a.d, folder.id));
  a.commit();
  a.emit(project.workspace_id, 'folder.deleted', { folder: { id: folder.id } });
  return ok(null, 'Folder deleted.');
}

function copyFolder(a: Access, src: Folder, projectId: number, parentId: number | null, name: string): Folder {
  const f: Folder = { id: a.store.nextId('folder'), project_id: projectId, parent_id: parentId, name };
  a.d.folders.push(f);
  for (const r of sortedRequests(a.d, src.id)) copyRequest(a, r, f.id, r.name, r.order);
  for (const child of a.d.folders.filter((x) => x.parent_id === src.id && x.id !== f.id)) {
    copyFolder(a, child, projectId, f.id, child.name);
  }
  return f;
}

function duplicateFolder(a: Access, c: Ctx, fid: number): Reply {
  const { folder, project } = a.folder(c.user, fid);
  const parent = 'parent_id' in c.body ? idOf(c.body.parent_id) : folder.parent_id;
  if (parent === undefined) throw new Fail(422, 'The parent is invalid.', { parent_id: ['The parent is invalid.'] });
  let projectId = project.id;
  if (parent !== null) {
    const target = a.folder(c.user, parent);
    if (target.ws.id !== project.workspace_id)
      throw new Fail(422, 'The parent is invalid.', { parent_id: ['The parent is invalid.'] });
    projectId = target.project.id;
  }
  const copy = copyFolder(a, folder, projectId, parent, `${folder.name} Copy`);
  a.commit();
  const record = folderRecord(a.d, copy);
  a.emit(project.workspace_id, 'folder.created', { folder: record });
  return ok(record, 'Folder duplicated.', 201);
}
