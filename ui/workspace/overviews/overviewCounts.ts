// What the overview pages count and list; pure reads of the cached workspace tree.
import { accentColor } from '../sidebar/namePromptKey';
import type { Folder, Project, RecordId, RequestRecord, Workspace } from '../../model/types';

/** A project's own colour, trimmed; the accent when it has none. */
export function projectColor(project: Pick<Project, 'color'>): string {
  const color = typeof project.color === 'string' ? project.color.trim() : '';
  return color || accentColor();
}

export type WorkspaceRequestEntry = {
  request: RequestRecord;
  folderId: RecordId;
  folderName: string;
  projectName: string;
  projectColor: string;
};

/** Every request of the workspace in tree order: per folder its own requests, then its sub-folders. */
export function listWorkspaceRequests(tree: Workspace): WorkspaceRequestEntry[] {
  const out: WorkspaceRequestEntry[] = [];
  for (const project of tree.projects ?? []) {
    const color = projectColor(project);
    const walk = (folder: Folder) => {
      for (const request of folder.requests ?? []) {
        out.push({
          request,
          folderId: folder.id,
          folderName: folder.name,
          projectName: project.name,
          projectColor: color,
        });
      }
      for (const child of folder.children ?? []) walk(child);
    };
    for (const folder of project.folders ?? []) walk(folder);
  }
  return out;
}

function countFolders(folders: Folder[] | undefined): number {
  let n = 0;
  for (const f of folders ?? []) n += 1 + countFolders(f.children);
  return n;
}

export type WorkspaceCounts = { projects: number; folders: number; requests: number; environments: number };

export function workspaceCounts(tree: Workspace): WorkspaceCounts {
  const projects = tree.projects ?? [];
  const projectVariables = projects.reduce((sum, p) => sum + (p.environments?.length ?? 0), 0);
  return {
    projects: projects.length,
    folders: projects.reduce((sum, p) => sum + countFolders(p.folders), 0),
    requests: listWorkspaceRequests(tree).length,
    // Older workspaces keep their variables on the workspace itself.
    environments: projectVariables > 0 ? projectVariables : (tree.environments?.length ?? 0),
  };
}

/** The requests of every sub-folder at any depth; the folder's own requests are not counted. */
export function countNestedRequests(folder: Folder): number {
  let n = 0;
  for (const child of folder.children ?? []) n += (child.requests?.length ?? 0) + countNestedRequests(child);
  return n;
}

export function projectRequestCount(project: Project): number {
  let n = 0;
  for (const folder of project.folders ?? []) n += (folder.requests?.length ?? 0) + countNestedRequests(folder);
  return n;
}

const plural = (n: number, word: string) => `${n} ${word}${n === 1 ? '' : 's'}`;

/** "1 request · 0 sub-folders": a folder's own requests and its direct sub-folders. */
export function folderCountLine(folder: Folder): string {
  return `${plural(folder.requests?.length ?? 0, 'request')} · ${plural(folder.children?.length ?? 0, 'sub-folder')}`;
}

/** The project page's line of root folders. */
export function projectFolderLine(project: Project): string {
  return plural(project.folders?.length ?? 0, 'folder');
}

/** The method label of a request: upper-cased, GET when empty. */
export function methodLabel(method: unknown): string {
  const text = typeof method === 'string' ? method.trim() : '';
  return text ? text.toUpperCase() : 'GET';
}
