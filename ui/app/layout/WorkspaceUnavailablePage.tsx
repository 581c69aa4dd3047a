import { useQueryClient } from '@tanstack/react-query';
import { CloudOff, RefreshCw } from 'lucide-react';
import { workspacesQueryKey } from '../../cloud/query/queryKeys';
import type { RecordId } from '../../model/types';
import './layout.css';

export type WorkspaceUnavailablePageProps = {
  workspaceId: RecordId | null;
  workspaceName: string | null | undefined;
  onRetryWorkspace: () => void;
  isRetrying?: boolean;
  className?: string;
};

/** Takes the whole main row when the active workspace's tree cannot be loaded. */
export function WorkspaceUnavailablePage({
  workspaceId,
  workspaceName,
  onRetryWorkspace,
  isRetrying = false,
  className,
}: WorkspaceUnavailablePageProps) {
  const queryClient = useQueryClient();
  const name = workspaceName?.trim();
  const retry = () => {
    void queryClient.invalidateQueries({ queryKey: workspacesQueryKey() });
    onRetryWorkspace();
  };
  return (
    <section
      className={['pm-unavailable', className].filter(Boolean).join(' ')}
      data-testid="workspace-unavailable"
      data-workspace-id={workspaceId ?? undefined}
    >
      <div className="pm-unavailable__inner">
        <div className="pm-unavailable__icon" aria-hidden>
          <CloudOff size={24} />
        </div>
        <h1 className="pm-unavailable__title">{name ? `“${name}” is unavailable` : 'This workspace is unavailable'}</h1>
        <p className="pm-unavailable__text">
          The workspace could not be loaded from the cloud. It may have been removed, your access may have changed, or
          the service may not be answering right now.
        </p>
        <button
          type="button"
          className="pm-btn pm-btn--primary"
          onClick={retry}
          disabled={isRetrying}
          aria-busy={isRetrying}
        >
          {isRetrying ? <span className="pm-spinner" aria-hidden /> : <RefreshCw size={14} aria-hidden />}
          Retry
        </button>
      </div>
    </section>
  );
}
