import { describe, expect, it } from 'vitest';
import type { Folder, Project, RequestRecord, Workspace } from '../../model/types';
import {
  countNestedRequests,
  folderCountLine,
  listWorkspaceRequests,
  methodLabel,
  projectFolderLine,
  projectRequestCount,
  workspaceCounts,
} from './overviewCounts';

const req = (id: number, name = `r${id}`): RequestRecord => ({ id, name, examples: [] });
const folder = (id: number, requests: RequestRecord[], children: Folder[] = []): Folder => ({
  id,
  name: `f${id}`,
  requests,
  children,
});
const project = (id: number, folders: Folder[], extra: Partial<Project> = {}): Project => ({
  id,
  name: `p${id}`,
  color: '',
  environments: [],
  folders,
  ...extra,
});
const tree = (projects: Project[], extra: Partial<Workspace> = {}): Workspace => ({
  id: 1,
  slug: 'w',
  name: 'W',
  environments: [],
  projects,
  ...extra,
});
const vars = (n: number) => Array.from({ length: n }, (_, i) => ({ id: i + 1, name: `v${i}`, value: '' }));

describe('listWorkspaceRequests', () => {
  it('walks each folder: its own requests first, then its sub-folders depth first, project by project', () => {
    const t = tree([
      project(
        1,
        [
          folder(10, [req(1)], [folder(11, [req(2)], [folder(12, [req(3)])]), folder(13, [req(4)])]),
          folder(20, [req(5)]),
        ],
        {
          color: ' #123456 ',
        },
      ),
      project(2, [folder(30, [req(6), req(7)])]),
    ]);
    const list = listWorkspaceRequests(t);
    expect(list.map((e) => e.request.id)).toEqual([1, 2, 3, 4, 5, 6, 7]);
    expect(list[2]).toMatchObject({ folderId: 12, folderName: 'f12', projectName: 'p1', projectColor: '#123456' });
    // A project without a colour shows the accent.
    expect(list[5].projectColor).toBe('#ff6c37');
  });
});

describe('workspaceCounts', () => {
  it.each([
    ['variables of the projects', [vars(2), vars(3)], 4, 5],
    ['the workspace variables when the projects have none', [vars(0), vars(0)], 2, 2],
    ['the projects when both hold some', [vars(1), vars(0)], 7, 1],
    ['zero when nothing holds variables', [], 0, 0],
  ])('environments count %s', (_name, projectVars, workspaceVars, expected) => {
    const t = tree(
      projectVars.map((environments, i) => project(i + 1, [], { environments })),
      { environments: vars(workspaceVars) },
    );
    expect(workspaceCounts(t).environments).toBe(expected);
  });

  it('counts projects, folders at any depth and every request', () => {
    const t = tree([
      project(1, [folder(10, [req(1)], [folder(11, [req(2), req(3)], [folder(12, [])])])]),
      project(2, [folder(20, [])]),
    ]);
    expect(workspaceCounts(t)).toEqual({ projects: 2, folders: 4, requests: 3, environments: 0 });
  });
});

describe('request counts of folders and projects', () => {
  const deep = folder(10, [req(1), req(2)], [folder(11, [req(3)], [folder(12, [req(4), req(5)])]), folder(13, [])]);
  it('countNestedRequests leaves out the folder’s own requests', () => {
    expect(countNestedRequests(deep)).toBe(3);
    expect(countNestedRequests(folder(1, [req(1)]))).toBe(0);
  });
  it('a project counts every request under its root folders', () => {
    expect(projectRequestCount(project(1, [deep, folder(20, [req(6)])]))).toBe(6);
    expect(projectRequestCount(project(2, []))).toBe(0);
  });
});

describe('count lines', () => {
  it.each([
    [0, 0, '0 requests · 0 sub-folders'],
    [1, 0, '1 request · 0 sub-folders'],
    [0, 1, '0 requests · 1 sub-folder'],
    [2, 3, '2 requests · 3 sub-folders'],
  ])('%i requests and %i sub-folders: %s', (requests, children, line) => {
    const f = folder(
      1,
      Array.from({ length: requests }, (_, i) => req(i + 1)),
      // Requests deeper down do not count on the line.
      Array.from({ length: children }, (_, i) => folder(100 + i, [req(900 + i)])),
    );
    expect(folderCountLine(f)).toBe(line);
  });

  it.each([
    [0, '0 folders'],
    [1, '1 folder'],
    [2, '2 folders'],
  ])('a project with %i root folders: %s', (n, line) => {
    expect(
      projectFolderLine(
        project(
          1,
          Array.from({ length: n }, (_, i) => folder(i + 1, [])),
        ),
      ),
    ).toBe(line);
  });
});

describe('methodLabel', () => {
  it.each([
    ['post', 'POST'],
    ['', 'GET'],
    [undefined, 'GET'],
    ['  ', 'GET'],
  ])('%j gives %s', (method, label) => expect(methodLabel(method)).toBe(label));
});
