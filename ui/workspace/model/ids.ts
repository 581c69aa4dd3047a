// Ids arrive as numbers or as numeric text; "12" and 12 name the same record.

function numericId(value: unknown): number | undefined {
  if (typeof value === 'number') return Number.isNaN(value) ? undefined : value;
  if (typeof value === 'string' && value.trim() !== '') {
    const n = Number(value);
    return Number.isNaN(n) ? undefined : n;
  }
  return undefined;
}

/** Whether two ids name the same record, compared as numbers (non-numeric texts as texts). */
export function idsEqual(a: unknown, b: unknown): boolean {
  const x = numericId(a);
  const y = numericId(b);
  if (x !== undefined && y !== undefined) return x === y;
  return typeof a === 'string' && typeof b === 'string' && x === undefined && y === undefined && a === b;
}
