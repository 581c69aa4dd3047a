import { describe, expect, it } from 'vitest';
import {
  deleteIntentFromSelection,
  deleteIntentFromTarget,
  deleteIntentMessage,
  deleteIntentTitle,
} from './deleteIntent';
import { fixtureTree } from './treeFixture';
import type { DeleteIntent } from './types';

const tree = fixtureTree();

describe('delete intents', () => {
  it.each([
    [{ kind: 'project', projectId: '1' } as const, { kind: 'project', projectId: 1, name: 'Accounts' }],
    [
      { kind: 'folder', folderId: 11 } as const,
      { kind: 'folder', folderId: 11, parent: { kind: 'folder', folderId: 10 }, name: 'Admin' },
    ],
    // The folder is the one that really holds the request, not the one the selection names.
    [
      { kind: 'request', requestId: 110, folderId: 10 } as const,
      { kind: 'request', folderId: 11, requestId: 110, name: 'Audit log' },
    ],
    [
      { kind: 'example', exampleId: 7, requestId: 110, folderId: 11 } as const,
      { kind: 'example', folderId: 11, requestId: 110, exampleId: 7, name: 'Happy' },
    ],
  ])('from the selection %j', (selection, intent) => {
    expect(deleteIntentFromSelection(tree, selection)).toEqual(intent);
  });

  it.each([
    [null],
    [{ kind: 'project', projectId: 9 } as const],
    [{ kind: 'folder', folderId: 99 } as const],
    [{ kind: 'request', requestId: 1, folderId: 10 } as const],
    [{ kind: 'example', exampleId: 8, requestId: 110, folderId: 11 } as const],
    [{ kind: 'example', exampleId: 7, requestId: 100, folderId: 10 } as const],
  ])('gives none for %j', (selection) => {
    expect(deleteIntentFromSelection(tree, selection)).toBeNull();
  });

  it('reads tree action targets', () => {
    expect(deleteIntentFromTarget(tree, { type: 'workspace' })).toBeNull();
    expect(deleteIntentFromTarget(tree, { type: 'folder', folderId: 10 })).toEqual({
      kind: 'folder',
      folderId: 10,
      parent: { kind: 'project', projectId: 1 },
      name: 'Users',
    });
    expect(deleteIntentFromTarget(tree, { type: 'example', exampleId: '7', requestId: '110', folderId: 0 })?.kind).toBe(
      'example',
    );
  });

  const intents: [DeleteIntent | null, string, string | null][] = [
    [{ kind: 'request', folderId: 1, requestId: 2, name: 'R' }, 'Delete request', 'Delete request "R"?'],
    [
      { kind: 'folder', folderId: 1, parent: { kind: 'project', projectId: 1 }, name: 'F' },
      'Delete folder',
      'Delete folder "F"?',
    ],
    [{ kind: 'project', projectId: 1, name: 'P' }, 'Delete project', 'Delete project "P" and its contents?'],
    [{ kind: 'example', folderId: 1, requestId: 2, exampleId: 3, name: 'E' }, 'Delete example', 'Delete example "E"?'],
    [null, 'Delete', null],
  ];
  it.each(intents)('texts of %j', (intent, title, message) => {
    expect(deleteIntentTitle(intent)).toBe(title);
    expect(deleteIntentMessage(intent)).toBe(message);
  });
});
