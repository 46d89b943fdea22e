// The vision tasks' WebAssembly files, served and built under "/mediapipe" from the package pinned
// in package.json. The selfie models have no published build this package accepts, so their slot
// in the folder stays empty and a background ends in the loading failure the user is told about.

import { readdirSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Plugin } from 'vite';

const wasmDir = resolve(import.meta.dirname, 'node_modules/@mediapipe/tasks-vision/wasm');
const TYPES: Record<string, string> = { js: 'text/javascript', wasm: 'application/wasm' };

export function mediapipeAssets(): Plugin {
  const files = readdirSync(wasmDir).filter((name) => /\.(js|wasm)$/.test(name));
  return {
    name: 'mediapipe-assets',
    configureServer(server) {
      server.middlewares.use((req, res, next) => {
        const name = /^\/mediapipe\/([\w.-]+)$/.exec((req.url ?? '').split('?')[0] ?? '')?.[1];
        if (!name || !files.includes(name)) return next();
        res.setHeader('Content-Type', TYPES[name.split('.').pop()!]!);
        res.end(readFileSync(resolve(wasmDir, name)));
      });
    },
    generateBundle() {
      for (const name of files) this.emitFile({ type: 'asset', fileName: `mediapipe/${name}`, source: readFileSync(resolve(wasmDir, name)) });
    },
  };
}
