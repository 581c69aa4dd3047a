import { Plus, Trash2 } from 'lucide-react';
import { createKeyValueRow, type KeyValueRow } from '../../model';
import { VariableInput } from '../environments/VariableInput';
import './editor.css';

export interface KeyValueTableProps {
  rows: KeyValueRow[];
  onChange: (rows: KeyValueRow[]) => void;
  keyPlaceholder?: string;
  valuePlaceholder?: string;
  showDescription?: boolean;
  inputHistoryKeyPrefix?: string;
}

export function RowSwitch({ enabled, onToggle }: { enabled: boolean; onToggle: () => void }) {
  return (
    <input
      type="checkbox"
      role="switch"
      className="pm-checkbox pm-kv__switch"
      checked={enabled}
      aria-checked={enabled}
      aria-label={enabled ? 'Disable row' : 'Enable row'}
      onChange={onToggle}
    />
  );
}

export function DeleteRowButton({ onDelete }: { onDelete: () => void }) {
  return (
    <button type="button" className="pm-kv__delete" aria-label="Delete" title="Delete" onClick={onDelete}>
      <Trash2 size={14} aria-hidden />
    </button>
  );
}

export function AddRowButton({ onAdd }: { onAdd: () => void }) {
  return (
    <button type="button" className="pm-kv__add" onClick={onAdd}>
      <Plus size={14} aria-hidden />
      Add Row
    </button>
  );
}

function historyKeyFor(prefix: string | undefined, field: string, rowId: string): string | undefined {
  return prefix === undefined ? undefined : `${prefix}:${field}:${rowId}`;
}

export function KeyValueTable({
  rows,
  onChange,
  keyPlaceholder = 'Key',
  valuePlaceholder = 'Value',
  showDescription = false,
  inputHistoryKeyPrefix,
}: KeyValueTableProps) {
  const patchRow = (index: number, patch: Partial<KeyValueRow>) =>
    onChange(rows.map((row, i) => (i === index ? { ...row, ...patch } : row)));

  const columns = showDescription ? 'pm-kv pm-kv--described' : 'pm-kv';
  return (
    <div className="pm-kv-wrap">
      <div className={columns} role="table">
        <div className="pm-kv__row pm-kv__row--head" role="row">
          <span role="columnheader" aria-label="Enabled" />
          <span role="columnheader">Key</span>
          <span role="columnheader">Value</span>
          {showDescription ? <span role="columnheader">Description</span> : null}
          <span role="columnheader" aria-label="Actions" />
        </div>
        {rows.length === 0 ? (
          <p className="pm-kv__empty">No entries yet. Add one below.</p>
        ) : (
          rows.map((row, index) => {
            const keyHistory = historyKeyFor(inputHistoryKeyPrefix, 'key', row.id);
            const valueHistory = historyKeyFor(inputHistoryKeyPrefix, 'value', row.id);
            const descriptionHistory = historyKeyFor(inputHistoryKeyPrefix, 'description', row.id);
            return (
              <div className={`pm-kv__row${row.enabled ? '' : ' pm-kv__row--off'}`} role="row" key={row.id}>
                <span role="cell" className="pm-kv__cell pm-kv__cell--switch">
                  <RowSwitch enabled={row.enabled} onToggle={() => patchRow(index, { enabled: !row.enabled })} />
                </span>
                <span role="cell" className="pm-kv__cell">
                  <VariableInput
                    key={keyHistory}
                    value={row.key}
                    placeholder={keyPlaceholder}
                    aria-label={keyPlaceholder}
                    historyKey={keyHistory}
                    onChange={(key) => patchRow(index, { key })}
                  />
                </span>
                <span role="cell" className="pm-kv__cell">
                  <VariableInput
                    key={valueHistory}
                    value={row.value}
                    placeholder={valuePlaceholder}
                    aria-label={valuePlaceholder}
                    historyKey={valueHistory}
                    onChange={(value) => patchRow(index, { value })}
                  />
                </span>
                {showDescription ? (
                  <span role="cell" className="pm-kv__cell">
                    <VariableInput
                      key={descriptionHistory}
                      value={row.comment ?? ''}
                      placeholder="Description"
                      aria-label="Description"
                      historyKey={descriptionHistory}
                      onChange={(comment) => patchRow(index, { comment })}
                    />
                  </span>
                ) : null}
                <span role="cell" className="pm-kv__cell pm-kv__cell--action">
                  <DeleteRowButton onDelete={() => onChange(rows.filter((_, i) => i !== index))} />
                </span>
              </div>
            );
          })
        )}
      </div>
      <AddRowButton onAdd={() => onChange([...rows, createKeyValueRow()])} />
    </div>
  );
}
