import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { createDeepFilterLoader, type LoaderDeps, type DeepFilterState } from './deepFilterAssets';
import type { DfFiles } from './deepFilterFiles';
import { DownloadPace } from './downloadPace';
import { memoryCaches, startRangeServer, type RangeServer } from './testing/rangeServer';

let engine: Uint8Array;
const model = Uint8Array.from({ length: 1024 * 1024 }, (_, i) => (i * 31 + (i >> 9)) & 255);
const sha = (bytes: Uint8Array) => createHash('sha256').update(bytes).digest('hex');

beforeAll(() => {
  const out = join(mkdtempSync(join(tmpdir(), 'df-engine-')), 'engine.wasm');
  execFileSync('wat2wasm', [join(import.meta.dirname, '../../../../df/testing/fixtureEngine.wat'), '-o', out]);
  engine = new Uint8Array(readFileSync(out));
});

const pinned = (overrides: Partial<DfFiles['model']> = {}): DfFiles => ({
  wasm: { path: '/df/df_bg.wasm', length: engine.length, sha256: sha(engine), ranged: false },
  model: { path: '/df/model.dfmodel', length: model.length, sha256: sha(model), ranged: true, ...overrides },
});

let server: RangeServer | null = null;
afterEach(async () => {
  await server?.close();
  server = null;
});

async function setUp(options: { files?: DfFiles | null; deps?: Partial<LoaderDeps>; hold?: number; delayMs?: number } = {}) {
  server = await startRangeServer({ '/df/df_bg.wasm': engine, '/df/model.dfmodel': model }, options.delayMs ?? 0);
  const origin = server.origin;
  const clock = { now: () => Date.now(), sleep: () => new Promise<void>((r) => setTimeout(r, 5)), hidden: () => false };
  const pace = new DownloadPace(clock);
  if (options.hold) pace.holdBack(options.hold);
  const caches = memoryCaches();
  let compiled = 0;
  const deps: LoaderDeps = {
    files: options.files === undefined ? pinned() : options.files,
    fetch: (input, init) => fetch(`${origin}${String(input)}`, init),
    caches,
    subtle: crypto.subtle,
    compile: async (bytes) => {
      compiled += 1;
      return WebAssembly.compile(bytes as Uint8Array<ArrayBuffer>);
    },
    now: clock.now,
    sleep: () => Promise.resolve(),
    pace,
    ...options.deps,
  };
  const loader = createDeepFilterLoader(deps);
  const states: DeepFilterState[] = [];
  loader.subscribe((s) => states.push(s));
  return { loader, caches, states, deps, compiled: () => compiled, server: server as RangeServer };
}

describe('DeepFilterNet loader', () => {
  it('refuses with its reason when the build pins no engine, asking nothing of the network', async () => {
    const { loader, server } = await setUp({ files: null });
    await expect(loader.загрузить()).rejects.toThrow('нет закреплённых файлов');
    expect(loader.состояние()).toEqual({ вид: 'отказ', причина: 'модель не входит в эту сборку', где: 'загрузка' });
    expect(server.requests).toEqual([]);
    expect(loader.ready()).toBeNull();
  });

  it('downloads, verifies and caches a pair, and a cached verified pair loads with no request', async () => {
    const first = await setUp();
    const assets = await first.loader.загрузить();
    expect(sha(assets.modelBytes)).toBe(sha(model));
    expect(first.loader.состояние()).toEqual({ вид: 'готово' });
    expect(first.caches.entries.size).toBe(2);
    const second = createDeepFilterLoader({ ...first.deps, caches: first.caches, fetch: () => Promise.reject(new TypeError('no network')) });
    const seen: DeepFilterState[] = [];
    second.subscribe((s) => seen.push(s));
    await second.загрузить();
    // Nothing was asked of the network (it would have failed), and progress runs to 100 % as each
    // cached file is read; which of the two comes first is up to the cache.
    expect(seen[0]).toEqual({ вид: 'грузится', доля: 0 });
    expect(seen.slice(-2)).toEqual([{ вид: 'грузится', доля: 1 }, { вид: 'готово' }]);
    const shares = seen.slice(0, -1).map((state) => (state.вид === 'грузится' ? state.доля : NaN));
    expect(shares).toEqual([...shares].sort((a, b) => a - b));
    expect(seen.length).toBeLessThanOrEqual(4);
  });

  it('gives a server that ignores Range one whole-file request', async () => {
    const { loader, server } = await setUp();
    server.fault = 'ignore-range';
    await loader.загрузить();
    expect(server.requests.filter((r) => r.path === '/df/model.dfmodel')).toHaveLength(1);
  });

  it('answers a 429 with three requests on the wire by keeping to two', async () => {
    const { loader, server } = await setUp({ hold: 3 * 1024 * 1024, delayMs: 200 });
    server.fault = '429-when-busy';
    await loader.загрузить();
    expect(server.maxInFlight()).toBeGreaterThanOrEqual(3);
    expect(server.inFlightAfter429()).toBeLessThanOrEqual(2);
    expect(loader.состояние()).toEqual({ вид: 'готово' });
  });

  it('leaves "нет" after a cancel, not a refusal', async () => {
    const { loader } = await setUp({ delayMs: 100 });
    const load = loader.загрузить();
    expect(loader.cancel()).toBe(true);
    await expect(load).rejects.toThrow('загрузку отменили');
    expect(loader.состояние()).toEqual({ вид: 'нет' });
    expect(loader.cancel()).toBe(false);
  });

  it.each([
    ['a tampered digest', 'none', { sha256: 'f'.repeat(64) }, '/df/model.dfmodel: файл пришёл повреждённым (хэш не совпал)', 'файл пришёл повреждённым'],
    ['a truncated file', 'truncate', { ranged: false }, /^\/df\/[\w.]+: пришло \d+ байт из \d+$/, 'файл пришёл повреждённым'],
    ['an oversized file', 'oversize', { ranged: false }, /^\/df\/[\w.]+: файл больше закреплённого \(\d+ байт\)$/, 'файл пришёл повреждённым'],
    ['a range reply that starts elsewhere', 'wrong-range', {}, '/df/model.dfmodel: сервер отдал не тот кусок', 'сервер не отдал файл'],
  ] as const)('refuses %s and caches nothing bad', async (_, fault, pin, message, reason) => {
    const { loader, server, caches } = await setUp({ files: pinned(pin), hold: 3 * 1024 * 1024 });
    server.fault = fault;
    await expect(loader.загрузить()).rejects.toThrow(message);
    expect(loader.состояние()).toEqual({ вид: 'отказ', причина: reason, где: 'загрузка' });
    expect([...caches.entries.keys()].some((k) => k.startsWith('/df/model.dfmodel'))).toBe(false);
  });

  it('fails without a digest interface before anything is cached or compiled', async () => {
    const { loader, caches, compiled } = await setUp({ deps: { subtle: undefined } });
    await expect(loader.загрузить()).rejects.toThrow('нет проверки хэша');
    expect(loader.состояние()).toEqual({ вид: 'отказ', причина: 'браузер не может проверить файл', где: 'загрузка' });
    expect(caches.entries.size).toBe(0);
    expect(compiled()).toBe(0);
  });

  it('reports an engine that does not compile as a start failure, and a marked failure until retried', async () => {
    const { loader } = await setUp({ deps: { compile: () => Promise.reject(new WebAssembly.CompileError('bad')) } });
    await expect(loader.загрузить()).rejects.toThrow();
    expect(loader.состояние()).toEqual({ вид: 'отказ', причина: 'движок не собрался в этом браузере', где: 'запуск' });
    const ok = await setUp();
    await ok.loader.загрузить();
    ok.loader.markRefusal('модель упала при запуске');
    expect(ok.loader.ready()).toBeNull();
    await ok.loader.повторить();
    expect(ok.loader.ready()).not.toBeNull();
    expect(ok.loader.состояние()).toEqual({ вид: 'готово' });
  });
});
