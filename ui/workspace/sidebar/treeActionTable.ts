import type { ContextMenuItem } from '../../base/common/AppContextMenu';
import { deleteShortcutLabel, formatShortcut, modifierKeyLabel } from '../../base/common/keyboard';
import type { ExamplePayload, RecordId } from '../../model/types';
import type { TreeActionTarget } from '../../model/tree/types';

export type TreeAction =
  | 'new-project'
  | 'import-collection'
  | 'new-folder'
  | 'new-request'
  | 'new-example'
  | 'export-project'
  | 'rename'
  | 'duplicate'
  | 'copy'
  | 'paste'
  | 'delete';

/** The commands a tree item offers, in menu order. */
export function treeActionsFor(target: TreeActionTarget, canPaste: boolean): TreeAction[] {
  const paste: TreeAction[] = canPaste ? ['paste'] : [];
  switch (target.type) {
    case 'workspace':
      return ['new-project', 'import-collection', 'new-folder', 'new-request', ...paste];
    case 'project':
      return ['new-folder', 'new-request', ...paste, 'export-project', 'rename', 'delete'];
    case 'folder':
      return ['new-folder', 'new-request', 'new-example', 'copy', ...paste, 'rename', 'delete'];
    case 'request':
      return ['new-example', 'copy', 'rename', 'duplicate', 'delete'];
    case 'example':
      return ['rename', 'duplicate', 'delete'];
  }
}

export const treeActionLabels: Record<TreeAction, string> = {
  'new-project': 'New Project',
  'new-folder': 'New Folder',
  'new-request': 'New Request',
  'new-example': 'New Example',
  'import-collection': 'Import collection…',
  'export-project': 'Export project',
  rename: 'Rename',
  duplicate: 'Duplicate',
  copy: 'Copy',
  paste: 'Paste',
  delete: 'Delete',
};

/** The key hint of a command (it acts while the menu is open), or undefined. */
export function treeActionShortcutLabel(action: TreeAction): string | undefined {
  const mod = modifierKeyLabel();
  switch (action) {
    case 'new-project':
      return formatShortcut(mod, 'Shift', 'P');
    case 'new-folder':
      return formatShortcut(mod, 'Shift', 'F');
    case 'new-request':
      return formatShortcut(mod, 'N');
    case 'new-example':
      return formatShortcut(mod, 'Shift', 'E');
    case 'rename':
      return 'F2';
    case 'duplicate':
      return formatShortcut(mod, 'D');
    case 'delete':
      return deleteShortcutLabel();
    default:
      return undefined;
  }
}

export function treeMenuItems(target: TreeActionTarget, canPaste: boolean): ContextMenuItem[] {
  return treeActionsFor(target, canPaste).map((action) => {
    const shortcut = treeActionShortcutLabel(action);
    return {
      key: action,
      label: treeActionLabels[action],
      ...(shortcut ? { shortcut } : {}),
      ...(action === 'delete' ? { danger: true } : {}),
    };
  });
}

export type NamePromptTarget =
  | { kind: 'project' }
  | { kind: 'folder'; projectId: RecordId }
  | { kind: 'childFolder'; folderId: RecordId }
  | { kind: 'example'; requestId: RecordId; folderId?: RecordId; payload: ExamplePayload }
  | { kind: 'duplicate-request'; folderId: RecordId; requestId: RecordId }
  | { kind: 'duplicate-example'; requestId: RecordId; exampleId: RecordId; initialValue: string };

export type NamePromptConfig = {
  title: string;
  description: string;
  initialValue: string;
  placeholder: string;
  submitLabel: string;
};

const PROMPTS: Record<NamePromptTarget['kind'], NamePromptConfig> = {
  project: {
    title: 'New project',
    description: 'Pick a recognizable name — you can rename it later anytime.',
    initialValue: 'New Project',
    placeholder: 'Project name',
    submitLabel: 'Create project',
  },
  folder: {
    title: 'New folder',
    description: 'Folders help you group related requests.',
    initialValue: 'New Folder',
    placeholder: 'Folder name',
    submitLabel: 'Create folder',
  },
  childFolder: {
    title: 'New sub-folder',
    description: 'Create a nested folder inside the current folder.',
    initialValue: 'New Folder',
    placeholder: 'Sub-folder name',
    submitLabel: 'Create folder',
  },
  example: {
    title: 'Save as Example',
    description: 'Enter a name for this example response.',
    initialValue: 'Success',
    placeholder: 'Example name',
    submitLabel: 'Save example',
  },
  'duplicate-request': {
    title: 'Duplicate request',
    description: 'Choose a name for the duplicated request.',
    initialValue: 'Request (copy)',
    placeholder: 'Request name',
    submitLabel: 'Duplicate',
  },
  'duplicate-example': {
    title: 'Duplicate example',
    description: 'Choose a name for the duplicated example.',
    initialValue: '',
    placeholder: 'Example name',
    submitLabel: 'Duplicate',
  },
};

/** The prompt's texts; `requestName` is the name of the request a duplicate starts from. */
export function namePromptConfigFor(target: NamePromptTarget | null, requestName?: string): NamePromptConfig | null {
  if (!target) return null;
  const base = PROMPTS[target.kind];
  if (target.kind === 'duplicate-example') return { ...base, initialValue: target.initialValue };
  if (target.kind === 'duplicate-request' && requestName !== undefined) {
    return { ...base, initialValue: `${requestName} (copy)` };
  }
  return base;
}
