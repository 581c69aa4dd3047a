// `{{name}}` references to the project's environment variables.

/** One variable reference; names are case-sensitive. Not global: safe for `test` and `exec`. */
export const variableReferencePattern = /\{\{\s*([^}\s]+)\s*\}\}/;

export function variableReferences(): RegExp {
  return new RegExp(variableReferencePattern.source, 'g');
}

export interface VariableValue {
  name: string;
  value: string;
}

/**
 * Replaces every reference with its variable's value (the later one when a name repeats); an
 * unknown name is written back as `{{name}}` without the white space inside the braces. Values go
 * in literally and are not scanned again.
 */
export function substituteVariables(text: string, variables: readonly VariableValue[]): string {
  if (!text || variables.length === 0) return text;
  const values = new Map<string, string>();
  for (const v of variables) values.set(v.name, v.value ?? '');
  return text.replace(variableReferences(), (_ref, name: string) => values.get(name) ?? `{{${name}}}`);
}

/** The distinct names referenced in the text, in order of first appearance. */
export function listVariableRefs(text: string): string[] {
  const names: string[] = [];
  for (const m of text.matchAll(variableReferences())) {
    const name = m[1].trim();
    if (!names.includes(name)) names.push(name);
  }
  return names;
}
