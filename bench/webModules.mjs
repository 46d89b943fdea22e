// The web client's TypeScript as the Node and page benches load it: the web folder, its packages,
// and its modules compiled one by one as they are, without a bundler.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';

export const web = resolve(import.meta.dirname, '../web');
export const requireWeb = createRequire(join(web, 'package.json'));
const ts = requireWeb('typescript');

/** One TypeScript file compiled to an ES module. */
export const transpiled = (file) =>
  ts.transpileModule(readFileSync(file, 'utf8'), { compilerOptions: { target: ts.ScriptTarget.ES2022, module: ts.ModuleKind.ESNext } }).outputText;

/** Modules of one folder served to a page as "/name.js", their relative imports naming ".js". */
export const pageModules = (folder, names) =>
  Object.fromEntries(names.map((name) => [`/${name}.js`, transpiled(join(folder, `${name}.ts`)).replace(/from '\.\/(\w+)'/g, "from './$1.js'")]));
