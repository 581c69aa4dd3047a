// Counts and samples the documentation wizard shows for a project, and the saved file's name.

import type { Folder, Project, RequestRecord } from '../../model/types';
import { safeFileName } from './docsData';

function walk(folders: readonly Folder[] | undefined, visit: (f: Folder) => boolean | void): boolean {
  for (const folder of folders ?? []) {
    if (visit(folder) === false) return false;
    if (!walk(folder.children, visit)) return false;
  }
  return true;
}

export function countProjectRequests(project: Pick<Project, 'folders'> | null | undefined): number {
  let n = 0;
  walk(project?.folders, (f) => void (n += (f.requests ?? []).length));
  return n;
}

export function countProjectFolders(project: Pick<Project, 'folders'> | null | undefined): number {
  let n = 0;
  walk(project?.folders, () => void (n += 1));
  return n;
}

export function countSecuredRequests(project: Pick<Project, 'folders'> | null | undefined): number {
  let n = 0;
  walk(project?.folders, (f) => {
    for (const r of f.requests ?? []) {
      const type = typeof r.auth_type === 'string' ? r.auth_type : '';
      if (type !== '' && type !== 'none') n += 1;
    }
  });
  return n;
}

export interface SampleEndpoint {
  method: string;
  url: string;
  name: string;
}

export function sampleEndpoints(project: Pick<Project, 'folders'> | null | undefined, max = 3): SampleEndpoint[] {
  const out: SampleEndpoint[] = [];
  walk(project?.folders, (f) => {
    for (const r of (f.requests ?? []) as RequestRecord[]) {
      if (out.length >= max) return false;
      out.push({
        method: typeof r.method === 'string' && r.method !== '' ? r.method.toUpperCase() : 'GET',
        url: typeof r.url === 'string' && r.url !== '' ? r.url : '/',
        name: typeof r.name === 'string' ? r.name : '',
      });
    }
    return out.length < max;
  });
  return out;
}

const dashed = (name: string) => name.toLowerCase().replace(/\s+/g, '-');

/** "My API" gives "my-api-docs.html"; separators, ":" and ".." never reach the file name. */
export function docsFileName(projectName: string): string {
  return safeFileName(dashed(projectName)) + '-docs.html';
}

/** The name the preview's window bar shows. */
export function previewFileName(projectName: string): string {
  return dashed(projectName) + '.html';
}

export const previewMethodColours: Record<string, string> = {
  GET: '#10b981',
  POST: '#3b82f6',
  PUT: '#f59e0b',
  PATCH: '#a855f7',
  DELETE: '#ef4444',
};

export function previewMethodColour(method: string): string {
  return previewMethodColours[method] ?? '#94a3b8';
}
