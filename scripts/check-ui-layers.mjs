// Checks that the interface imports one way, floor by floor: base <- model <- assets <- cloud <-
// workspace <- files <- app. A file may import its own floor and the floors below it only, and no
// files may import each other in a circle. Every reference counts: static, dynamic and type
// imports, re-exports, vi.mock and vi.importActual paths, new URL(..., import.meta.url) and the
// style sheets' @import and url(). Called by scripts/check-layers.
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve, sep } from 'node:path';
import ts from 'typescript';

const repo = resolve(import.meta.dirname, '..');
const ui = join(repo, 'ui');
const floors = ['base', 'model', 'assets', 'cloud', 'workspace', 'files', 'app'];
// The entry belongs to the app; the other files at the top (test and build set-up, type
// declarations) and the static files of public/ stand outside the floors.
const entry = 'main.tsx';

const rel = (abs) => relative(repo, abs).split(sep).join('/');

function sources(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const p = join(dir, e.name);
    if (e.isDirectory()) return e.name === 'node_modules' || e.name === 'public' ? [] : sources(p);
    return /\.(tsx?|jsx?|mjs|css)$/.test(e.name) ? [p] : [];
  });
}

/** The floor of a file in ui/, or null for the files outside the floors. */
function floorOf(abs) {
  const parts = relative(ui, abs).split(sep);
  if (parts.length === 1) return parts[0] === entry ? 'app' : null;
  return parts[0] === 'public' ? null : parts[0];
}

const suffixes = ['', '.ts', '.tsx', '.js', '.mjs', '.jsx', '.css', '/index.ts', '/index.tsx', '/index.js'];
function resolveSpec(from, spec) {
  const base = resolve(dirname(from), spec.replace(/[?#].*$/, ''));
  for (const s of suffixes) if (existsSync(base + s) && statSync(base + s).isFile()) return base + s;
  return null;
}

const viPaths = new Set(['mock', 'doMock', 'unmock', 'doUnmock', 'importActual', 'importMock']);
/** The relative references of one file: { spec, line }. */
function references(abs, text) {
  const refs = [];
  if (abs.endsWith('.css')) {
    for (const m of text.matchAll(/(?:@import\s+(?:url\()?|url\()\s*(['"]?)([^'")\s]+)\1/g))
      refs.push({ spec: m[2], line: text.slice(0, m.index).split('\n').length });
    return refs.filter((r) => r.spec.startsWith('.'));
  }
  const kind = abs.endsWith('.tsx') ? ts.ScriptKind.TSX : abs.endsWith('.ts') ? ts.ScriptKind.TS : ts.ScriptKind.JS;
  const sf = ts.createSourceFile(abs, text, ts.ScriptTarget.Latest, true, kind);
  const add = (node) => {
    if (node && ts.isStringLiteralLike(node) && node.text.startsWith('.'))
      refs.push({ spec: node.text, line: sf.getLineAndCharacterOfPosition(node.getStart(sf)).line + 1 });
  };
  const visit = (node) => {
    if (ts.isImportDeclaration(node) || ts.isExportDeclaration(node)) add(node.moduleSpecifier);
    else if (ts.isImportTypeNode(node) && ts.isLiteralTypeNode(node.argument)) add(node.argument.literal);
    else if (ts.isCallExpression(node)) {
      const callee = node.expression;
      const viCall =
        ts.isPropertyAccessExpression(callee) &&
        ts.isIdentifier(callee.expression) &&
        callee.expression.text === 'vi' &&
        viPaths.has(callee.name.text);
      if (callee.kind === ts.SyntaxKind.ImportKeyword || viCall) add(node.arguments[0]);
    } else if (ts.isNewExpression(node) && ts.isIdentifier(node.expression) && node.expression.text === 'URL') {
      const [spec, base] = node.arguments ?? [];
      if (base && ts.isPropertyAccessExpression(base) && ts.isMetaProperty(base.expression)) add(spec);
    }
    ts.forEachChild(node, visit);
  };
  visit(sf);
  return refs;
}

const problems = [];
const graph = new Map(); // file -> [{ to, line }]
for (const file of sources(ui)) {
  const from = floorOf(file);
  if (from !== null && !floors.includes(from)) {
    problems.push(`${rel(file)}: ui/${from} is not a known floor (${floors.join(', ')})`);
    continue;
  }
  const edges = [];
  for (const { spec, line } of references(file, readFileSync(file, 'utf8'))) {
    const to = resolveSpec(file, spec);
    if (to === null) {
      problems.push(`${rel(file)}:${line}: '${spec}' names no file`);
      continue;
    }
    if (!to.startsWith(ui + sep)) continue;
    edges.push({ to, line });
    const toFloor = floorOf(to);
    if (from === null || toFloor === null || !floors.includes(toFloor)) continue;
    if (floors.indexOf(toFloor) > floors.indexOf(from))
      problems.push(`${rel(file)}:${line}: ${from} may not import ${rel(to)} (${toFloor} is above ${from})`);
  }
  graph.set(file, edges);
}

// Circles: the strongly connected parts of the file graph (Tarjan), each shown as one loop.
let counter = 0;
const index = new Map();
const low = new Map();
const stack = [];
const onStack = new Set();
function connect(v) {
  index.set(v, counter);
  low.set(v, counter++);
  stack.push(v);
  onStack.add(v);
  for (const { to } of graph.get(v) ?? []) {
    if (!index.has(to)) {
      connect(to);
      low.set(v, Math.min(low.get(v), low.get(to)));
    } else if (onStack.has(to)) low.set(v, Math.min(low.get(v), index.get(to)));
  }
  if (low.get(v) !== index.get(v)) return;
  const part = new Set();
  let w;
  do {
    w = stack.pop();
    onStack.delete(w);
    part.add(w);
  } while (w !== v);
  const self = (graph.get(v) ?? []).some((e) => e.to === v);
  if (part.size > 1 || self) problems.push(`import cycle: ${loopThrough(v, part)}`);
}
/** A shortest way from v back to v inside its part, as "a:line -> b:line -> a". */
function loopThrough(v, part) {
  const back = new Map([[v, null]]);
  const queue = [v];
  while (queue.length) {
    const u = queue.shift();
    for (const e of graph.get(u) ?? []) {
      if (!part.has(e.to)) continue;
      if (e.to === v) {
        const steps = [`${rel(u)}:${e.line}`];
        for (let p = back.get(u); p; p = back.get(p.from)) steps.unshift(`${rel(p.from)}:${p.line}`);
        return [...steps, rel(v)].join(' -> ');
      }
      if (!back.has(e.to)) {
        back.set(e.to, { from: u, line: e.line });
        queue.push(e.to);
      }
    }
  }
  return [...part].map(rel).join(', ');
}
for (const v of graph.keys()) if (!index.has(v)) connect(v);

for (const p of problems) console.error(p);
process.exit(problems.length ? 1 : 0);
