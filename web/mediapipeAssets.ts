// The vision tasks' WebAssembly files and the selfie person models, served and built under
// "/mediapipe" from the packages pinned in package.json; the models are patched at build time
// (selfieModels.ts) and ship with the licence and a notice of the change.

import { readdirSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Plugin } from 'vite';
import { selfieModelFiles } from './selfieModels';

const wasmDir = resolve(import.meta.dirname, 'node_modules/@mediapipe/tasks-vision/wasm');
const TYPES: Record<string, string> = { js: 'text/javascript', wasm: 'application/wasm', tflite: 'application/octet-stream' };

function mediapipeFiles(): Record<string, Uint8Array | string> {
  const files: Record<string, Uint8Array | string> = selfieModelFiles();
  for (const name of readdirSync(wasmDir).filter((file) => /\.(js|wasm)$/.test(file))) files[name] = readFileSync(resolve(wasmDir, name));
  return files;
}

export function mediapipeAssets(): Plugin {
  let files: Record<string, Uint8Array | string> | null = null;
  const all = () => (files ??= mediapipeFiles());
  return {
    name: 'mediapipe-assets',
    configureServer(server) {
      server.middlewares.use((req, res, next) => {
        const name = /^\/mediapipe\/([\w.-]+)$/.exec((req.url ?? '').split('?')[0] ?? '')?.[1];
        const body = name ? all()[name] : undefined;
        if (!name || body === undefined) return next();
        res.setHeader('Content-Type', TYPES[name.split('.').pop()!] ?? 'text/plain; charset=utf-8');
        res.end(body);
      });
    },
    generateBundle() {
      for (const [name, source] of Object.entries(all())) this.emitFile({ type: 'asset', fileName: `mediapipe/${name}`, source });
    },
  };
}
