// Lists the Cyrillic names of the web client that are not in the table of the service's own names
// (russian-names.txt): TypeScript identifiers, data-* attribute names (JSX, attribute calls, selectors
// in strings and style sheets). Strings, comments and JSX text are not names. Exits 1 on any.
// Usage: node russian_names.mjs [--names] [root...]   (--names: one line per distinct name, with its count)
import { createRequire } from 'node:module';
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const repo = join(here, '..', '..');
const ts = createRequire(join(repo, 'web', 'package.json'))('typescript');

const cyrillic = /\p{Script=Cyrillic}/u;
const latin = /\p{Script=Latin}/u;
// An attribute name inside a selector: [data-name] or [data-name="…"].
const selectorAttribute = /\[\s*(data-[\p{L}\p{N}_-]+)/gu;
// A string that is nothing but an attribute name: setAttribute('data-name'), { 'data-name': … }.
const attributeName = /^data-[\p{L}\p{N}_-]+$/u;

const table = new Set(
  readFileSync(join(here, 'russian-names.txt'), 'utf8')
    .split('\n')
    .map((line) => line.trim())
    .filter(Boolean),
);

function sourceFiles(root) {
  const found = [];
  for (const entry of readdirSync(root)) {
    const path = join(root, entry);
    if (statSync(path).isDirectory()) found.push(...sourceFiles(path));
    else if (/\.(tsx?|css)$/.test(entry)) found.push(path);
  }
  return found;
}

function namesOfScript(path, text) {
  const kind = path.endsWith('.tsx') ? ts.ScriptKind.TSX : ts.ScriptKind.TS;
  const source = ts.createSourceFile(path, text, ts.ScriptTarget.Latest, true, kind);
  const names = [];
  const add = (name, node) => names.push({ name, pos: node.getStart(source) });
  const visit = (node) => {
    if (ts.isIdentifier(node) || ts.isPrivateIdentifier(node)) add(node.text, node);
    else if (ts.isStringLiteralLike(node) || ts.isTemplateHead(node) || ts.isTemplateMiddle(node) || ts.isTemplateTail(node)) {
      for (const match of node.text.matchAll(selectorAttribute)) add(match[1], node);
      if (attributeName.test(node.text)) add(node.text, node);
    }
    ts.forEachChild(node, visit);
  };
  visit(source);
  return names.map(({ name, pos }) => ({ name, line: source.getLineAndCharacterOfPosition(pos).line + 1 }));
}

function namesOfStyleSheet(text) {
  const names = [];
  const withoutComments = text.replace(/\/\*[\s\S]*?\*\//g, (comment) => comment.replace(/[^\n]/g, ' '));
  for (const match of withoutComments.matchAll(selectorAttribute)) {
    names.push({ name: match[1], line: withoutComments.slice(0, match.index).split('\n').length });
  }
  return names;
}

const args = process.argv.slice(2);
const distinct = args.includes('--names');
const roots = args.filter((arg) => arg !== '--names');
if (roots.length === 0) roots.push(join(repo, 'web', 'src'));

const offending = [];
for (const root of roots) {
  for (const path of sourceFiles(root)) {
    const text = readFileSync(path, 'utf8');
    if (!cyrillic.test(text)) continue;
    const names = path.endsWith('.css') ? namesOfStyleSheet(text) : namesOfScript(path, text);
    for (const { name, line } of names) {
      if (cyrillic.test(name) && !table.has(name)) offending.push({ name, line, path: relative(repo, path) });
    }
  }
}

if (distinct) {
  const counts = new Map();
  for (const { name } of offending) counts.set(name, (counts.get(name) ?? 0) + 1);
  for (const [name, count] of [...counts].sort((a, b) => b[1] - a[1] || a[0].localeCompare(b[0]))) {
    const script = latin.test(name.replace(/^data-/, '')) ? 'mixed' : 'russian';
    console.log(`${count}\t${script}\t${name}`);
  }
} else {
  for (const { name, line, path } of offending) console.log(`${path}:${line}: ${name}`);
  if (offending.length > 0) {
    console.log(`${offending.length} Cyrillic names that are not the service's own (russian-names.txt): English ones say what the thing is`);
  }
}
process.exit(offending.length > 0 ? 1 : 0);
