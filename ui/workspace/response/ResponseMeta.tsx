import { formatByteSize } from './formatByteSize';
import { HttpStatusChip } from './HttpStatusChip';

export type ResponseMetaProps = {
  status: number;
  statusText: string;
  timeMs: number;
  sizeBytes: number;
  compact?: boolean;
};

export function ResponseMeta({ status, statusText, timeMs, sizeBytes, compact }: ResponseMetaProps) {
  return (
    <div className={`pm-response-meta${compact ? ' pm-response-meta--compact' : ''}`} data-testid="response-meta">
      <HttpStatusChip status={status} statusText={statusText} compact={compact} />
      <span className="pm-response-meta__time">{`${Math.round(timeMs)} ms`}</span>
      <span className="pm-response-meta__size">{formatByteSize(sizeBytes)}</span>
    </div>
  );
}
