// The pending deletion of a tree item and the texts of its confirmation.

import { idsEqual } from '../ids';
import type { RecordId } from '../types';
import { storedText } from '../../base/values';
import { findFolder, findFolderParent, findProject, findRequest, type WorkspaceTree } from './findInTree';
import type { DeleteIntent, TreeActionTarget, TreeSelection } from './types';

type Subject =
  | { kind: 'project'; projectId: RecordId }
  | { kind: 'folder'; folderId: RecordId }
  | { kind: 'request'; requestId: RecordId }
  | { kind: 'example'; exampleId: RecordId; requestId: RecordId };

function intentFor(tree: WorkspaceTree, subject: Subject): DeleteIntent | null {
  switch (subject.kind) {
    case 'project': {
      const project = findProject(tree, subject.projectId);
      return project ? { kind: 'project', projectId: project.id, name: storedText(project.name) } : null;
    }
    case 'folder': {
      const folder = findFolder(tree, subject.folderId);
      const parent = findFolderParent(tree, subject.folderId);
      return folder && parent ? { kind: 'folder', folderId: folder.id, parent, name: storedText(folder.name) } : null;
    }
    case 'request': {
      const found = findRequest(tree, subject.requestId);
      if (!found) return null;
      return {
        kind: 'request',
        folderId: found.folderId,
        requestId: found.request.id,
        name: storedText(found.request.name),
      };
    }
    case 'example': {
      const found = findRequest(tree, subject.requestId);
      const examples = Array.isArray(found?.request.examples) ? found.request.examples : [];
      const example = examples.find((e) => idsEqual(e.id, subject.exampleId));
      if (!found || !example) return null;
      return {
        kind: 'example',
        folderId: found.folderId,
        requestId: found.request.id,
        exampleId: example.id,
        name: storedText(example.name),
      };
    }
  }
}

export function deleteIntentFromSelection(tree: WorkspaceTree, selection: TreeSelection): DeleteIntent | null {
  return selection ? intentFor(tree, selection) : null;
}

export function deleteIntentFromTarget(tree: WorkspaceTree, target: TreeActionTarget | null): DeleteIntent | null {
  if (!target || target.type === 'workspace') return null;
  switch (target.type) {
    case 'project':
      return intentFor(tree, { kind: 'project', projectId: target.projectId });
    case 'folder':
      return intentFor(tree, { kind: 'folder', folderId: target.folderId });
    case 'request':
      return intentFor(tree, { kind: 'request', requestId: target.requestId });
    case 'example':
      return intentFor(tree, { kind: 'example', exampleId: target.exampleId, requestId: target.requestId });
  }
}

export function deleteIntentTitle(intent: DeleteIntent | null): string {
  switch (intent?.kind) {
    case 'request':
      return 'Delete request';
    case 'folder':
      return 'Delete folder';
    case 'project':
      return 'Delete project';
    case 'example':
      return 'Delete example';
    default:
      return 'Delete';
  }
}

export function deleteIntentMessage(intent: DeleteIntent | null): string | null {
  if (!intent) return null;
  switch (intent.kind) {
    case 'request':
      return `Delete request "${intent.name}"?`;
    case 'folder':
      return `Delete folder "${intent.name}"?`;
    case 'project':
      return `Delete project "${intent.name}" and its contents?`;
    case 'example':
      return `Delete example "${intent.name}"?`;
  }
}
