import { MoreHorizontal } from 'lucide-react';
import { useMemo, type ReactNode } from 'react';
import { ContextMenuArea, useAppContextMenu } from '../../base/common/AppContextMenu';
import type { TreeActionTarget } from '../../model/tree/types';
import { treeMenuItems } from './treeActionTable';

export function TreeContextMenu({
  target,
  canPaste,
  onAction,
  children,
}: {
  target: TreeActionTarget;
  canPaste: boolean;
  onAction: (action: string, target: TreeActionTarget) => void;
  children: ReactNode;
}) {
  const items = useMemo(() => treeMenuItems(target, canPaste), [target, canPaste]);
  return (
    <ContextMenuArea items={items} onAction={(key) => onAction(key, target)}>
      {children}
    </ContextMenuArea>
  );
}

export function TreeMoreActionsButton({
  target,
  canPaste,
  onAction,
}: {
  target: TreeActionTarget;
  canPaste: boolean;
  onAction: (action: string, target: TreeActionTarget) => void;
}) {
  const { openAt } = useAppContextMenu();
  return (
    <button
      type="button"
      className="pm-tree-more-btn"
      aria-label="More actions"
      title="More actions"
      onPointerDown={(e) => e.stopPropagation()}
      onClick={(e) => {
        e.stopPropagation();
        openAt(e.clientX, e.clientY, treeMenuItems(target, canPaste), (key) => onAction(key, target));
      }}
    >
      <MoreHorizontal size={14} aria-hidden />
    </button>
  );
}
