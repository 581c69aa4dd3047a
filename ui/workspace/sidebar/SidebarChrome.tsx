import { memo } from 'react';
import * as Tooltip from '@radix-ui/react-tooltip';
import { Plus } from 'lucide-react';
import { useInstalledVersion } from '../../base/installedVersion';
import type { TreeActionTarget } from '../../model/tree/types';
import type { SidebarTreeProps } from './sidebarTreeProps';
import { TreeContextMenu, TreeMoreActionsButton } from './treeMenus';

export const SidebarHeader = memo(function SidebarHeader({ props }: { props: SidebarTreeProps }) {
  const { workspace, canPaste, onTreeAction } = props;
  const target: TreeActionTarget = { type: 'workspace' };
  const name = workspace?.name ?? '—';
  return (
    <TreeContextMenu target={target} canPaste={canPaste} onAction={onTreeAction}>
      <div className="pm-tree__header">
        <div className="pm-tree__heading">
          <span className="pm-tree__caption">Workspace</span>
          <span className="pm-tree__workspace" title={name}>
            {name}
          </span>
        </div>
        {workspace && <TreeMoreActionsButton target={target} canPaste={canPaste} onAction={onTreeAction} />}
        <Tooltip.Provider delayDuration={500}>
          <Tooltip.Root>
            <Tooltip.Trigger asChild>
              <button
                type="button"
                className="pm-tree__new-project"
                aria-label="New project"
                disabled={!workspace}
                onClick={props.onAddProject}
              >
                <Plus size={15} aria-hidden />
              </button>
            </Tooltip.Trigger>
            <Tooltip.Portal>
              <Tooltip.Content className="pm-tree__tooltip" side="bottom" sideOffset={4}>
                New project
              </Tooltip.Content>
            </Tooltip.Portal>
          </Tooltip.Root>
        </Tooltip.Provider>
      </div>
    </TreeContextMenu>
  );
});

export const SidebarFooter = memo(function SidebarFooter() {
  const version = useInstalledVersion();
  return (
    <div className="pm-tree__footer">
      <span>KELU Team</span>
      <span>{version ? `v${version}` : ''}</span>
    </div>
  );
});
