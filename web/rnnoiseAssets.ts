// The RNNoise worklet package, pinned exactly: its worklet gains the readiness handshake the page
// waits for, its two WebAssembly builds are pinned by length and SHA-256 when the page is built,
// and its licence is served beside them.

import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Plugin } from 'vite';

export const RNNOISE_PACKAGE_VERSION = '0.3.5';
const packageDir = resolve(import.meta.dirname, 'node_modules/@sapphi-red/web-noise-suppressor');

// The package's worker loads the model in a promise that reports nothing; the handshake wraps it.
const LOAD =
  '(async()=>{let a=await q.loadBinary(e.processorOptions.wasmBinary);this.processor=me(a,{bufferSize:et,maxChannels:e.processorOptions.maxChannels}),this.destroyed&&this.destroy()})()';
const LOAD_WITH_HANDSHAKE =
  'this.port.start(),(async()=>{try{let a=await q.loadBinary(e.processorOptions.wasmBinary);this.processor=me(a,{bufferSize:et,maxChannels:e.processorOptions.maxChannels}),this.port.postMessage({type:"QUOVAL_READY"}),this.destroyed&&this.destroy()}catch(x){this.port.postMessage({type:"QUOVAL_INIT_FAILED",error:String(x&&x.message||x)})}})()';

const sha256 = (bytes: Buffer) => createHash('sha256').update(bytes).digest('hex');

export interface RnnoisePin {
  url: string;
  length: number;
  sha256: string;
}

export interface RnnoiseAssets {
  worklet: string;
  scalar: RnnoisePin;
  simd: RnnoisePin;
}

export function readyWorklet(): string {
  const source = readFileSync(resolve(packageDir, 'dist/rnnoise/workletProcessor.js'), 'utf8');
  if (!source.includes(LOAD)) throw new Error(`rnnoise worklet ${RNNOISE_PACKAGE_VERSION}: the model load to wrap was not found`);
  return source.replace(LOAD, LOAD_WITH_HANDSHAKE).replace(/\/\/# sourceMappingURL=.*$/m, '');
}

function files() {
  const worklet = readyWorklet();
  const scalar = readFileSync(resolve(packageDir, 'dist/rnnoise.wasm'));
  const simd = readFileSync(resolve(packageDir, 'dist/rnnoise_simd.wasm'));
  const workletName = `assets/worklet-ready-${RNNOISE_PACKAGE_VERSION}-${sha256(Buffer.from(worklet)).slice(0, 8)}.js`;
  const pin = (name: string, bytes: Buffer): RnnoisePin => ({
    url: `/assets/${name}-${sha256(bytes).slice(0, 8)}.wasm`,
    length: bytes.length,
    sha256: sha256(bytes),
  });
  return { worklet, workletName, scalar, simd, pins: { worklet: `/${workletName}`, scalar: pin('rnnoise', scalar), simd: pin('rnnoise_simd', simd) } };
}

const benchCopies = (built: ReturnType<typeof files>): [string, Buffer | string][] => [
  ['/df/rnnoise-worklet.js', built.worklet],
  ['/df/rnnoise.wasm', built.scalar],
  ['/df/rnnoise_simd.wasm', built.simd],
];

export function rnnoiseAssets(): Plugin {
  const built = files();
  return {
    name: 'rnnoise-assets',
    config: () => ({ define: { __QUORIN_RNNOISE__: JSON.stringify(built.pins satisfies RnnoiseAssets) } }),
    configureServer(server) {
      const served = new Map<string, [string, Buffer | string]>([
        [built.pins.worklet, ['text/javascript', built.worklet]],
        [built.pins.scalar.url, ['application/wasm', built.scalar]],
        [built.pins.simd.url, ['application/wasm', built.simd]],
        ...benchCopies(built).map(([name, source]): [string, [string, Buffer | string]] => [name, [name.endsWith('.js') ? 'text/javascript' : 'application/wasm', source]]),
      ]);
      server.middlewares.use((req, res, next) => {
        const hit = served.get(req.url ?? '');
        if (!hit) return next();
        res.setHeader('Content-Type', hit[0]);
        res.end(hit[1]);
      });
    },
    generateBundle() {
      this.emitFile({ type: 'asset', fileName: built.workletName, source: built.worklet });
      this.emitFile({ type: 'asset', fileName: built.pins.scalar.url.slice(1), source: built.scalar });
      this.emitFile({ type: 'asset', fileName: built.pins.simd.url.slice(1), source: built.simd });
      // The diagnostic pages are static files: they load the same bytes by fixed names.
      for (const [name, source] of benchCopies(built)) this.emitFile({ type: 'asset', fileName: name.slice(1), source });
      this.emitFile({
        type: 'asset',
        fileName: `assets/web-noise-suppressor-${RNNOISE_PACKAGE_VERSION}.LICENSE.txt`,
        source: readFileSync(resolve(packageDir, 'LICENSE')),
      });
    },
  };
}
