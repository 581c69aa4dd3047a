import type { NamePromptTarget } from './treeActionTable';

/** The key the name dialog is created under, so each new target starts from its own value. */
export function namePromptKey(target: NamePromptTarget): string {
  switch (target.kind) {
    case 'project':
      return 'np-project';
    case 'folder':
      return `np-folder-${target.projectId}`;
    case 'childFolder':
      return `np-child-${target.folderId}`;
    case 'example':
      return `np-example-${target.requestId}`;
    case 'duplicate-request':
      return `np-dup-req-${target.requestId}`;
    case 'duplicate-example':
      return `np-dup-ex-${target.requestId}`;
  }
}

/** The current accent colour, given to new projects. */
export function accentColor(): string {
  if (typeof document === 'undefined') return '#ff6c37';
  const value = getComputedStyle(document.documentElement).getPropertyValue('--pm-orange').trim();
  return value || '#ff6c37';
}
