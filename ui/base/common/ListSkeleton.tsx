const WIDTHS = ['100%', '85%', '60%'];

/** Three pulsing bars in place of a list that is still loading. */
export function ListSkeleton({ className }: { className?: string }) {
  return (
    <div className={['pm-skeleton', className].filter(Boolean).join(' ')} aria-busy="true">
      {WIDTHS.map((width) => (
        <div key={width} className="pm-skeleton__bar" style={{ width }} />
      ))}
    </div>
  );
}
