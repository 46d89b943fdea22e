// The shared processing cores and their worklets are served as plain modules under the fixed
// "/df/" paths (a worklet imports the core by that path, and the diagnostic pages load the same
// files): each web/df module is compiled on its own, without bundling.

import { readdirSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import ts from 'typescript';
import type { Plugin } from 'vite';

const dfDir = resolve(import.meta.dirname, 'df');

const isServed = (name: string) => name.endsWith('.ts') && !name.endsWith('.test.ts') && !name.endsWith('.d.ts');

function compile(name: string): string {
  const source = readFileSync(resolve(dfDir, name), 'utf8');
  return ts.transpileModule(source, {
    fileName: name,
    compilerOptions: { target: ts.ScriptTarget.ES2021, module: ts.ModuleKind.ESNext, isolatedModules: true },
  }).outputText;
}

export function dfFiles(): Plugin {
  return {
    name: 'df-files',
    configureServer(server) {
      server.middlewares.use((req, res, next) => {
        const match = /^\/df\/([\w-]+)\.js$/.exec(req.url ?? '');
        if (!match || !isServed(`${match[1]}.ts`)) return next();
        try {
          const code = compile(`${match[1]}.ts`);
          res.setHeader('Content-Type', 'text/javascript');
          res.end(code);
        } catch {
          next();
        }
      });
    },
    generateBundle() {
      for (const name of readdirSync(dfDir).filter(isServed)) {
        this.emitFile({ type: 'asset', fileName: `df/${name.replace(/\.ts$/, '.js')}`, source: compile(name) });
      }
    },
  };
}
