// Ids arrive as numbers or as numeric text; "12" and 12 name the same record. A blank text is no
// id at all: it names nothing and equals nothing, not even 0.

/** A numeric id where one is required: a number, or numeric text; anything else gives none. */
export function toNumericId(value: unknown): number | undefined {
  if (typeof value === 'number') return Number.isNaN(value) ? undefined : value;
  if (typeof value === 'string' && value.trim() !== '') {
    const n = Number(value.trim());
    return Number.isNaN(n) ? undefined : n;
  }
  return undefined;
}

/** Whether an id is given: a number, or a text that is not blank. */
export function hasId<T>(id: T | null | undefined): id is T & (number | string) {
  if (typeof id === 'number') return !Number.isNaN(id);
  return typeof id === 'string' && id.trim() !== '';
}

/** Whether two ids name the same record, compared as numbers (non-numeric texts as texts). */
export function idsEqual(a: unknown, b: unknown): boolean {
  const x = toNumericId(a);
  const y = toNumericId(b);
  if (x !== undefined || y !== undefined) return x === y;
  return typeof a === 'string' && typeof b === 'string' && a.trim() !== '' && a === b;
}
