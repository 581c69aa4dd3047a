export const LOGO_SRC = '/logo.png';

export function BrandMark({
  size = 28,
  showText = true,
  title = 'Kelu',
  subtitle,
  className,
}: {
  size?: number;
  showText?: boolean;
  title?: string;
  subtitle?: string;
  className?: string;
}) {
  return (
    <span className={['pm-brand', className].filter(Boolean).join(' ')}>
      <img className="pm-brand__logo" src={LOGO_SRC} width={size} height={size} alt={title} />
      {showText && (
        <span className="pm-brand__text">
          <span className="pm-brand__title">{title}</span>
          {subtitle ? <span className="pm-brand__subtitle">{subtitle}</span> : null}
        </span>
      )}
    </span>
  );
}

export function BrandLogo({ size = 28, className }: { size?: number; className?: string }) {
  return (
    <img
      className={['pm-brand__logo', className].filter(Boolean).join(' ')}
      src={LOGO_SRC}
      width={size}
      height={size}
      alt="Kelu"
    />
  );
}
