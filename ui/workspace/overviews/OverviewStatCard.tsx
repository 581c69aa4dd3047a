import type { LucideIcon } from 'lucide-react';
import type { CSSProperties } from 'react';

/** One count of the workspace overview: an icon on a tile of its tint, the label, the number. */
export function OverviewStatCard({
  label,
  value,
  icon: Icon,
  tint,
  accent = false,
}: {
  label: string;
  value: number;
  icon: LucideIcon;
  /** The card's colour; the accent card takes the theme's accent. */
  tint?: string;
  accent?: boolean;
}) {
  const style = (accent ? undefined : { '--kelu-ov-tint': tint }) as CSSProperties | undefined;
  return (
    <div
      className={`kelu-ov-stat${accent ? ' kelu-ov-stat--accent' : ''}`}
      style={style}
      data-testid={`overview-stat-${label.toLowerCase()}`}
    >
      <span className="kelu-ov-stat__icon" aria-hidden>
        <Icon size={18} />
      </span>
      <span className="kelu-ov-stat__text">
        <span className="kelu-ov-stat__label">{label}</span>
        <span className="kelu-ov-stat__value">{value}</span>
      </span>
    </div>
  );
}
