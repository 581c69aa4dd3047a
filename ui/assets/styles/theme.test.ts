// Every token a style uses must be defined at the root: screens outside the window's container
// (the sign-in page) and portalled dialogs would otherwise read an empty value.
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { httpMethods, methodClassName } from '../../model/methods';

const here = dirname(fileURLToPath(import.meta.url));
const uiRoot = join(here, '../..');

function filesUnder(dir: string, pattern: RegExp): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const path = join(dir, e.name);
    if (e.isDirectory()) return e.name === 'node_modules' ? [] : filesUnder(path, pattern);
    return pattern.test(e.name) ? [path] : [];
  });
}

/** The custom properties declared in rule blocks whose selector is exactly the given one. */
function declaredIn(css: string, selector: string): Set<string> {
  const out = new Set<string>();
  const plain = css.replace(/\/\*[\s\S]*?\*\//g, '');
  for (const m of plain.matchAll(/([^{}]+)\{([^{}]*)\}/g)) {
    if (m[1].trim() !== selector) continue;
    for (const d of m[2].matchAll(/(--pm-[\w-]+)\s*:/g)) out.add(d[1]);
  }
  return out;
}

const theme = readFileSync(join(here, 'theme.css'), 'utf8');

describe('theme tokens', () => {
  it('defines at the root every token that a style sheet or component reads', () => {
    const atRoot = declaredIn(theme, ':root');
    const used = new Map<string, string>();
    for (const file of filesUnder(uiRoot, /\.(css|tsx?)$/)) {
      const text = readFileSync(file, 'utf8');
      // A component may keep a property of its own, set and read in its own sheet.
      const local = file.endsWith('theme.css')
        ? new Set()
        : new Set([...text.matchAll(/(--pm-[\w-]+)\s*:/g)].map((m) => m[1]));
      for (const m of text.matchAll(/var\(\s*(--pm-[\w-]+)\s*[,)]/g)) if (!local.has(m[1])) used.set(m[1], file);
    }
    expect(used.size).toBeGreaterThan(10);
    const missing = [...used].filter(([token]) => !atRoot.has(token)).map(([t, f]) => `${t} (${f})`);
    expect(missing).toEqual([]);
  });

  it('overrides in the light theme only tokens the dark base defines', () => {
    const base = declaredIn(theme, ':root');
    const light = [...declaredIn(theme, ':root:not(.dark)')];
    expect(light.length).toBeGreaterThan(0);
    expect(light.filter((t) => !base.has(t))).toEqual([]);
  });

  it('colours every method label', () => {
    const css = readFileSync(join(here, 'methods.css'), 'utf8');
    for (const method of httpMethods) {
      const rule = new RegExp(`\\.${methodClassName(method)}\\s*\\{\\s*color:\\s*var\\((--pm-[\\w-]+)\\)`);
      const token = rule.exec(css)?.[1];
      expect(token, method).toBeDefined();
      expect(declaredIn(theme, ':root').has(token!), method).toBe(true);
    }
  });
});
