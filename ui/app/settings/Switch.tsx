// A small on/off switch (role "switch") used by the settings tabs.
export function Switch({
  checked,
  onChange,
  label,
}: {
  checked: boolean;
  onChange: (value: boolean) => void;
  label: string;
}) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={checked}
      aria-label={label}
      className={checked ? 'pm-switch pm-switch--on' : 'pm-switch'}
      onClick={() => onChange(!checked)}
    >
      <span className="pm-switch__thumb" aria-hidden />
    </button>
  );
}
