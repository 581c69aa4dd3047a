import type { KeyValueRow } from '../../model';
import { applyHeaderPreset, headerPresets } from './headerPresets';
import './editor.css';

export interface HeaderPresetsProps {
  headers: KeyValueRow[];
  onChange: (headers: KeyValueRow[]) => void;
}

export function HeaderPresets({ headers, onChange }: HeaderPresetsProps) {
  return (
    <section className="pm-presets" aria-label="Preset headers">
      <h3 className="pm-presets__title">Preset headers</h3>
      <div className="pm-presets__chips">
        {headerPresets.map((preset) => (
          <button
            key={preset.id}
            type="button"
            className="pm-presets__chip"
            title={preset.value === '' ? preset.header : `${preset.header}: ${preset.value}`}
            onClick={() => onChange(applyHeaderPreset(headers, preset))}
          >
            {preset.header}
          </button>
        ))}
      </div>
    </section>
  );
}
