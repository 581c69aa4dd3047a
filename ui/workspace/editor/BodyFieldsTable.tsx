import { createBodyFieldRow, type BodyFieldRow } from '../../model';
import { VariableInput } from '../environments/VariableInput';
import { AddRowButton, DeleteRowButton, RowSwitch } from './KeyValueTable';
import { multipartFileName, pickMultipartFile, rememberMultipartPath } from './filePaths';
import './editor.css';

export interface BodyFieldsTableProps {
  rows: BodyFieldRow[];
  onChange: (rows: BodyFieldRow[]) => void;
  showTypeColumn?: boolean;
  requestId?: string | number | null;
}

/** What a file row's read-only field shows. */
export function fileRowLabel(row: Pick<BodyFieldRow, 'value' | 'filePath'>): string {
  const value = row.value.trim();
  if (value !== '') return value;
  const path = row.filePath?.trim() ?? '';
  return path !== '' ? multipartFileName(path) : 'file';
}

function FieldTypeSwitch({ value, onChange }: { value: 'text' | 'file'; onChange: (v: 'text' | 'file') => void }) {
  return (
    <div className="pm-seg pm-seg--small" role="radiogroup" aria-label="Field type">
      {(['text', 'file'] as const).map((type) => (
        <button
          key={type}
          type="button"
          role="radio"
          aria-checked={value === type}
          className={`pm-seg__btn${value === type ? ' pm-seg__btn--on' : ''}`}
          onClick={() => onChange(type)}
        >
          {type === 'text' ? 'Text' : 'File'}
        </button>
      ))}
    </div>
  );
}

export function BodyFieldsTable({ rows, onChange, showTypeColumn = false, requestId }: BodyFieldsTableProps) {
  const patchRow = (index: number, patch: Partial<BodyFieldRow>) =>
    onChange(rows.map((row, i) => (i === index ? { ...row, ...patch } : row)));

  const setType = (index: number, type: 'text' | 'file') => {
    const row = rows[index];
    if (type === 'text') {
      const next: BodyFieldRow = { ...row, fieldType: 'text' };
      delete next.filePath;
      onChange(rows.map((r, i) => (i === index ? next : r)));
    } else {
      patchRow(index, { fieldType: 'file' });
    }
  };

  const browse = async (rowId: string) => {
    let picked;
    try {
      picked = await pickMultipartFile();
    } catch {
      return;
    }
    if (!picked) return;
    const row = rows.find((r) => r.id === rowId);
    if (!row) return;
    if (requestId !== undefined && requestId !== null && String(requestId) !== '') {
      rememberMultipartPath(String(requestId), row, picked.path);
    }
    onChange(rows.map((r) => (r.id === rowId ? { ...r, filePath: picked.path, value: picked.fileName } : r)));
  };

  return (
    <div className="pm-kv-wrap">
      <div className={`pm-kv pm-kv--described${showTypeColumn ? ' pm-kv--typed' : ''}`} role="table">
        <div className="pm-kv__row pm-kv__row--head" role="row">
          <span role="columnheader" aria-label="Enabled" />
          <span role="columnheader">Key</span>
          {showTypeColumn ? <span role="columnheader">Type</span> : null}
          <span role="columnheader">Value</span>
          <span role="columnheader">Description</span>
          <span role="columnheader" aria-label="Actions" />
        </div>
        {rows.length === 0 ? (
          <p className="pm-kv__empty">No body fields. Add one below.</p>
        ) : (
          rows.map((row, index) => (
            <div className={`pm-kv__row${row.enabled ? '' : ' pm-kv__row--off'}`} role="row" key={row.id}>
              <span role="cell" className="pm-kv__cell pm-kv__cell--switch">
                <RowSwitch enabled={row.enabled} onToggle={() => patchRow(index, { enabled: !row.enabled })} />
              </span>
              <span role="cell" className="pm-kv__cell">
                <VariableInput
                  value={row.key}
                  placeholder="key"
                  aria-label="Key"
                  onChange={(key) => patchRow(index, { key })}
                />
              </span>
              {showTypeColumn ? (
                <span role="cell" className="pm-kv__cell">
                  <FieldTypeSwitch value={row.fieldType} onChange={(type) => setType(index, type)} />
                </span>
              ) : null}
              <span role="cell" className="pm-kv__cell">
                {row.fieldType === 'file' ? (
                  <div className="pm-kv__file">
                    <input
                      className="pm-kv__plain"
                      readOnly
                      placeholder="file name"
                      aria-label="File name"
                      value={fileRowLabel(row)}
                      title={row.filePath ?? undefined}
                    />
                    <button type="button" className="pm-kv__browse" onClick={() => void browse(row.id)}>
                      Browse
                    </button>
                  </div>
                ) : (
                  <VariableInput
                    value={row.value}
                    placeholder="value"
                    aria-label="Value"
                    onChange={(value) => patchRow(index, { value })}
                  />
                )}
              </span>
              <span role="cell" className="pm-kv__cell">
                <VariableInput
                  value={row.comment ?? ''}
                  placeholder="Description"
                  aria-label="Description"
                  onChange={(comment) => patchRow(index, { comment })}
                />
              </span>
              <span role="cell" className="pm-kv__cell pm-kv__cell--action">
                <DeleteRowButton onDelete={() => onChange(rows.filter((_, i) => i !== index))} />
              </span>
            </div>
          ))
        )}
      </div>
      <AddRowButton onAdd={() => onChange([...rows, createBodyFieldRow()])} />
    </div>
  );
}
