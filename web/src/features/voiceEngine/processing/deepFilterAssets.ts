// The DeepFilterNet engine and model: downloaded once, verified against the pinned lengths and
// digests, kept in Cache Storage, the engine compiled, and a small state for the settings and call UI.

import { DF_ПОТОКОВ } from './deepFilterPace';
import { DownloadPace } from './downloadPace';
import { DF_FILES, versionedUrl, type DfFiles, type PinnedFile } from './deepFilterFiles';
import { EngineError, loadReason, причинаОтказаDeepFilter } from './deepFilterReasons';
import { downloadFile, STALL_MS } from './fileDownload';
import { paceSleep } from './paceTimer';
import { sha256Hex } from './sha256Hex';

export { STALL_MS, DF_ПОТОКОВ };
export const DF_SUPPRESSION_DB = 100;
export const DF_CACHE_WAIT_MS = 4000;
export const DF_CACHE_CHECK_MS = 500;
export const DF_GRAPH_WARM_MS = 5000;
const CACHE_NAME = 'quoval-deepfilter';

export type DeepFilterState =
  | { вид: 'нет' }
  | { вид: 'грузится'; доля: number }
  | { вид: 'готово' }
  | { вид: 'отказ'; причина: string; где: 'загрузка' | 'запуск' };

export interface DeepFilterAssets {
  wasmModule: WebAssembly.Module;
  modelBytes: Uint8Array;
}

export interface LoaderDeps {
  files: DfFiles | null;
  fetch: typeof fetch;
  caches: CacheStorage | undefined;
  subtle: SubtleCrypto | undefined;
  compile(bytes: Uint8Array): Promise<WebAssembly.Module>;
  now(): number;
  sleep(ms: number): Promise<void>;
  pace: DownloadPace;
}

export function createDeepFilterLoader(deps: LoaderDeps) {
  let state: DeepFilterState = { вид: 'нет' };
  let assets: DeepFilterAssets | null = null;
  let startFailed = false;
  let loading: Promise<DeepFilterAssets> | null = null;
  let controller: AbortController | null = null;
  let cacheKnown: boolean | null = null;
  let cacheOpened: Promise<Cache | null> | null = null;
  const listeners = new Set<(s: DeepFilterState) => void>();

  const publish = (next: DeepFilterState) => {
    state = next;
    for (const listener of [...listeners]) listener(next);
  };

  const openCache = (files: DfFiles): Promise<Cache | null> => {
    cacheOpened ??= (async () => {
      if (!deps.caches) return null;
      try {
        const cache = await deps.caches.open(CACHE_NAME);
        const current = new Set([files.wasm, files.model].map((f) => versionedUrl(f)));
        for (const request of await cache.keys()) {
          const path = new URL(request.url, 'http://page.invalid').pathname + new URL(request.url, 'http://page.invalid').search;
          if (!current.has(path)) await cache.delete(request);
        }
        return cache;
      } catch {
        return null;
      }
    })();
    return cacheOpened;
  };

  // The digest is required: without it a same-length tampered file would be cached and run.
  const verify = async (file: PinnedFile, bytes: Uint8Array): Promise<boolean> => {
    if (bytes.length !== file.length) return false;
    if (!deps.subtle) throw new Error(`${file.path}: нет проверки хэша в этом браузере`);
    return (await sha256Hex(deps.subtle, bytes)) === file.sha256;
  };

  const fromCache = async (cache: Cache | null, file: PinnedFile): Promise<Uint8Array | null> => {
    if (!cache) return null;
    try {
      const hit = await cache.match(versionedUrl(file));
      if (!hit) return null;
      const bytes = new Uint8Array(await hit.arrayBuffer());
      if (await verify(file, bytes)) return bytes;
      await cache.delete(versionedUrl(file));
    } catch (error) {
      if (error instanceof Error && error.message.includes('нет проверки хэша')) throw error;
    }
    return null;
  };

  const load = async (files: DfFiles, signal: AbortSignal): Promise<DeepFilterAssets> => {
    if (!deps.subtle) throw new Error('DeepFilterNet: нет проверки хэша в этом браузере');
    const total = files.wasm.length + files.model.length;
    let got = 0;
    let percent = 0;
    const progress = (n: number) => {
      got += n;
      const now = Math.floor((got / total) * 100);
      if (now !== percent) {
        percent = now;
        publish({ вид: 'грузится', доля: Math.min(1, Math.max(0, got / total)) });
      }
    };
    const cache = await openCache(files);
    const session = deps.pace.startSession();
    // One file failing stops the other's download.
    const both = new AbortController();
    const stop = () => both.abort(signal.reason);
    signal.addEventListener('abort', stop, { once: true });
    if (signal.aborted) stop();
    try {
      const one = async (file: PinnedFile) => {
        const cached = await fromCache(cache, file);
        if (cached) {
          progress(file.length);
          return cached;
        }
        const bytes = await downloadFile(file, session, both.signal, deps, progress);
        if (!(await verify(file, bytes))) throw new Error(`${file.path}: файл пришёл повреждённым (хэш не совпал)`);
        try {
          await cache?.put(versionedUrl(file), new Response(bytes as Uint8Array<ArrayBuffer>, { headers: { 'Content-Type': 'application/octet-stream' } }));
        } catch {
          // The next page load downloads again.
        }
        return bytes;
      };
      const [wasm, model] = await Promise.all([one(files.wasm), one(files.model)]).catch((error: unknown) => {
        both.abort(error);
        throw error;
      });
      let wasmModule: WebAssembly.Module;
      try {
        wasmModule = await deps.compile(wasm);
      } catch (error) {
        throw new EngineError(error);
      }
      return { wasmModule, modelBytes: model };
    } finally {
      signal.removeEventListener('abort', stop);
      deps.pace.endSession(session);
    }
  };

  const загрузить = (): Promise<DeepFilterAssets> => {
    if (assets) return Promise.resolve(assets);
    if (loading) return loading;
    const files = deps.files;
    const own = new AbortController();
    controller = own;
    publish({ вид: 'грузится', доля: 0 });
    loading = (async () => {
      try {
        if (!files) throw new Error('DeepFilterNet: нет закреплённых файлов в этой сборке');
        const loaded = await load(files, own.signal);
        assets = loaded;
        cacheKnown = true;
        publish({ вид: 'готово' });
        return loaded;
      } catch (error) {
        if (own.signal.aborted) {
          publish({ вид: 'нет' });
        } else if (error instanceof EngineError) {
          console.warn('[DeepFilterNet] движок не собрался:', error.cause);
          publish({ вид: 'отказ', причина: причинаОтказаDeepFilter(error), где: 'запуск' });
        } else {
          console.warn('[DeepFilterNet] загрузка не удалась:', error);
          publish({ вид: 'отказ', причина: loadReason(error), где: 'загрузка' });
        }
        throw own.signal.aborted ? own.signal.reason : error;
      } finally {
        loading = null;
        if (controller === own) controller = null;
      }
    })();
    return loading;
  };

  return {
    загрузить,
    состояние: () => state,
    subscribe(listener: (s: DeepFilterState) => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    ready: () => (startFailed ? null : assets),
    async isCached(): Promise<boolean> {
      const files = deps.files;
      if (!files) return (cacheKnown = false);
      const cache = await openCache(files);
      if (!cache) return (cacheKnown = false);
      const both = await Promise.all([files.wasm, files.model].map((f) => cache.match(versionedUrl(f)).then(Boolean, () => false)));
      cacheKnown = both.every(Boolean);
      return cacheKnown;
    },
    cachedKnown: () => (assets ? true : cacheKnown),
    /** Whether this build carries the engine and model files at all. */
    inBuild: () => deps.files !== null,
    cancel(): boolean {
      if (!controller) return false;
      controller.abort(new DOMException('загрузку отменили', 'AbortError'));
      return true;
    },
    повторить(): Promise<DeepFilterAssets> {
      startFailed = false;
      if (state.вид === 'отказ' && assets) publish({ вид: 'готово' });
      return загрузить();
    },
    markRefusal(reason: string): void {
      if (!assets) return;
      startFailed = true;
      publish({ вид: 'отказ', причина: reason, где: 'запуск' });
    },
  };
}

export type DeepFilterLoader = ReturnType<typeof createDeepFilterLoader>;

const pageClock = {
  now: () => Date.now(),
  sleep: (ms: number) => paceSleep(ms),
  hidden: () => typeof document !== 'undefined' && document.visibilityState === 'hidden',
};

export const deepFilterPace = new DownloadPace(pageClock);

const pageLoader = createDeepFilterLoader({
  files: DF_FILES,
  fetch: (input, init) => fetch(input, { credentials: 'same-origin', ...init }),
  caches: typeof caches === 'undefined' ? undefined : caches,
  subtle: typeof crypto === 'undefined' ? undefined : crypto.subtle,
  compile: (bytes) => WebAssembly.compile(bytes as Uint8Array<ArrayBuffer>),
  now: pageClock.now,
  sleep: pageClock.sleep,
  pace: deepFilterPace,
});

export const загрузитьDeepFilter = pageLoader.загрузить;
export const состояниеDeepFilter = pageLoader.состояние;
export const подписатьсяDeepFilter = pageLoader.subscribe;
export const готовыйDeepFilter = pageLoader.ready;
export const естьВКэшеDeepFilter = pageLoader.isCached;
export const кэшDeepFilterИзвестен = pageLoader.cachedKnown;
export const deepFilterInBuild = pageLoader.inBuild;
export const отменитьDeepFilter = pageLoader.cancel;
export const повторитьDeepFilter = pageLoader.повторить;
export const отметитьОтказDeepFilter = pageLoader.markRefusal;
export const придержатьСкоростьDeepFilter = (bytesPerSecond?: number) => deepFilterPace.holdBack(bytesPerSecond);
export const темпDeepFilter = () => deepFilterPace.pace();
export const setCallHealthProvider = (provider: Parameters<DownloadPace['setCallHealthProvider']>[0]) => deepFilterPace.setCallHealthProvider(provider);
export const readCallHealth = () => deepFilterPace.readCallHealth();
