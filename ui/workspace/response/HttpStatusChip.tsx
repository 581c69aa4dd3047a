import type { CSSProperties } from 'react';
import { statusKind } from '../../model';
import './response.css';

export type HttpStatusChipProps = {
  status: number;
  statusText?: string;
  variant?: 'response' | 'tree';
  compact?: boolean;
  title?: string;
  style?: CSSProperties;
};

function chipTitle(status: number, statusText: string, title?: string): string | undefined {
  if (title) return title;
  const text = statusText.trim();
  if (status > 0 && text !== '') return `HTTP ${status} ${text}`;
  if (status > 0) return `HTTP ${status}`;
  return undefined;
}

export function HttpStatusChip({
  status,
  statusText = '',
  variant = 'response',
  compact,
  title,
  style,
}: HttpStatusChipProps) {
  const kind = statusKind(status);
  const code = status > 0 ? String(status) : '—';
  const tooltip = chipTitle(status, statusText, title);
  const text = statusText.trim();
  return (
    <span
      className={`pm-status-chip pm-status-chip--${variant} pm-status--${kind}${compact ? ' pm-status-chip--compact' : ''}`}
      title={tooltip}
      style={style}
      data-status-kind={kind}
    >
      <span className="pm-status-chip__dot" aria-hidden="true" />
      <span className="pm-status-chip__code">{code}</span>
      {variant === 'response' && !compact && text !== '' ? <span className="pm-status-chip__text">{text}</span> : null}
    </span>
  );
}
