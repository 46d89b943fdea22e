// Asks the shell for an update: its managed updater, else the stock updater when the managed one is
// missing. The answer is an update object, or null for none.
import { invoke, listen, openChannel, refusalText } from '../../services/bridge/nativeBridge';
import { stateReader, type BackgroundState } from './stateEvents';
import { readProgress, readStatus, UpdateProtocolError } from './updateStatus';

export const STOCK_CHECK_LIMIT_MS = 10_000;
const MISSING = 'Command managed_update_check not found';
const VERSION_LIMIT = 128;

export interface UpdateOffer {
  readonly version: string;
  readonly body: string;
  readonly nativePhase: string | null;
  readonly receivedBytes: number | null;
  readonly totalBytes: number | null;
  download(onEvent: (event: unknown) => void): Promise<void>;
  install(): Promise<void>;
  observe?(onProgress: (received: number, total: number | null) => void): Promise<string>;
  background?: {
    cancel(): Promise<void>;
    subscribe(listener: (state: BackgroundState) => void): Promise<() => void>;
  };
}

function backgroundOf(generation: number, version: string): NonNullable<UpdateOffer['background']> {
  return {
    async cancel() {
      await invoke('managed_update_cancel', { generation });
    },
    async subscribe(listener) {
      const read = stateReader(generation, version);
      const take = (payload: unknown) => {
        const state = read(payload);
        if (state) listener(state);
      };
      const unlisten = await listen('managed-update-state', take);
      try {
        const first = read(await invoke('managed_update_background_status'));
        if (!first) throw new UpdateProtocolError('managed-update-protocol-unavailable');
        listener(first);
      } catch (error) {
        unlisten();
        throw error;
      }
      return unlisten;
    },
  };
}

function withLimit<T>(work: Promise<T>, limitMs: number, label: string): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<never>((_, fail) => {
    timer = setTimeout(() => fail(new Error(`${label}: не ответило за ${limitMs} мс`)), limitMs);
  });
  return Promise.race([work, late]).finally(() => clearTimeout(timer));
}

async function stockCheck(): Promise<UpdateOffer | null> {
  const answer = (await withLimit(invoke('plugin:updater|check'), STOCK_CHECK_LIMIT_MS, 'обновлятор')) as { version?: unknown; body?: unknown; rid?: unknown } | null;
  if (!answer || typeof answer.version !== 'string') return null;
  const rid = answer.rid;
  return Object.freeze({
    version: answer.version,
    body: typeof answer.body === 'string' ? answer.body : '',
    nativePhase: null,
    receivedBytes: null,
    totalBytes: null,
    async download(onEvent: (event: unknown) => void) {
      const channel = openChannel(onEvent);
      await invoke('plugin:updater|download', { rid, onEvent: channel });
    },
    async install() {
      await invoke('plugin:updater|install', { rid });
    },
  });
}

export async function checkForUpdate(): Promise<UpdateOffer | null> {
  let raw: unknown;
  try {
    raw = await invoke('managed_update_check');
  } catch (error) {
    if (refusalText(error) === MISSING) return stockCheck();
    throw error;
  }
  const status = readStatus(raw);
  if (status.version === null) return null;
  if (status.generation < 1 || status.version === '' || status.version.length > VERSION_LIMIT) throw new UpdateProtocolError('managed-update-original-unavailable');
  const { generation, version } = status;
  const progress = readProgress(status);
  const supported = (await invoke('managed_update_background_supported').catch(() => false)) === true;
  let downloading: Promise<unknown> = Promise.resolve();
  return Object.freeze({
    ...(supported ? { background: backgroundOf(generation, version) } : {}),
    version,
    body: status.body,
    nativePhase: status.phase,
    receivedBytes: progress?.received ?? null,
    totalBytes: progress?.total ?? null,
    async observe(onProgress: (received: number, total: number | null) => void) {
      const now = readStatus(await invoke('managed_update_status'));
      if (now.generation !== generation || now.version !== version) throw new UpdateProtocolError('managed-update-original-lost');
      const seen = readProgress(now);
      if (seen) onProgress(seen.received, seen.total);
      return now.phase;
    },
    download(onEvent: (event: unknown) => void) {
      const run = downloading.catch(() => undefined).then(() => invoke('managed_update_download', { generation, onEvent: openChannel(onEvent) }));
      downloading = run;
      return run.then(() => undefined);
    },
    async install() {
      await invoke('managed_update_install', { generation });
    },
  });
}
