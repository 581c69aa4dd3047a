import { shortcutParts } from './shortcutLabel';

/** A shortcut label drawn as small key caps. */
export function ShortcutKeys({ label, className }: { label: string; className?: string }) {
  return (
    <span className={['pm-shortcut', className].filter(Boolean).join(' ')} aria-label={label}>
      {shortcutParts(label).map((part, i) => (
        <kbd key={i} className="pm-shortcut__key">
          {part}
        </kbd>
      ))}
    </span>
  );
}
