// Which processor the microphone wants, and assembling it with its fallbacks: the wanted processor
// on the box path, then on the graph, then (for DeepFilterNet) RNNoise the same two ways. The
// sender holds a silent clone of the capture until the processed track takes over.

import { endLease, leaseSilentSender, type LeaseSender } from './senderLease';

export type ProcKind = 'boost' | 'rnnoise' | 'deepfilter';
export type ProcPath = 'box' | 'graph';

export interface ChainProcessor {
  readonly name: string;
  init(input: { track: MediaStreamTrack; audioContext?: AudioContext }): Promise<MediaStreamTrack>;
  isAlive(): boolean;
  destroy(): void;
}

export interface WantInput {
  denoiseOn: boolean;
  engine: 'rnnoise' | 'deepfilter';
  deepFilterReady: boolean;
  joiningWithoutDeepFilter: boolean;
  deepFilterRefusedHere: boolean;
  gateEnabled: boolean;
  boost: number;
}

export function модельНаСейчас(w: WantInput): 'rnnoise' | 'deepfilter' {
  return w.engine === 'deepfilter' && w.deepFilterReady && !w.joiningWithoutDeepFilter && !w.deepFilterRefusedHere ? 'deepfilter' : 'rnnoise';
}

export function wantProc(w: WantInput): ProcKind | null {
  if (w.denoiseOn) return модельНаСейчас(w);
  return w.gateEnabled || w.boost > 1.01 ? 'boost' : null;
}

export interface AssemblyDeps {
  track: MediaStreamTrack;
  audioContext?: AudioContext;
  /** The live microphone's sender, when it has one: it gets the silent lease. */
  sender: LeaseSender | null;
  boxUsable: boolean;
  make(kind: ProcKind, path: ProcPath): ChainProcessor;
  /** DeepFilterNet stood neither way: what follows for the user, and the last way's error. */
  refuseDeepFilter(next: string, error: unknown): void;
  isCurrent(): boolean;
}

export interface Assembled {
  processor: ChainProcessor;
  kind: ProcKind;
  path: ProcPath;
}

export const abortPreparation = () => new DOMException('mic preparation cancelled', 'AbortError');

type Attempt = Assembled | { failed: unknown };

async function tryOne(kind: ProcKind, path: ProcPath, deps: AssemblyDeps): Promise<Attempt> {
  if (!deps.isCurrent()) throw abortPreparation();
  const processor = deps.make(kind, path);
  try {
    const lease = deps.sender ? await leaseSilentSender(deps.sender, deps.track) : null;
    const processed = await processor.init({ track: deps.track, audioContext: deps.audioContext });
    if (!deps.isCurrent()) throw abortPreparation();
    if (!processor.isAlive() || processed.readyState !== 'live') throw new Error(`${processor.name}: нет живого выхода`);
    if (lease) await endLease(lease, processed);
    return { processor, kind, path };
  } catch (error) {
    processor.destroy();
    if (error instanceof DOMException && error.name === 'AbortError') throw error;
    console.warn(`[mic] ${kind} (${path}) не встал:`, error);
    return { failed: error };
  }
}

/** The wanted kind and its fallbacks in order; null when none stood. */
export async function собратьТракт(kind: ProcKind, deps: AssemblyDeps): Promise<Assembled | null> {
  const paths: ProcPath[] = deps.boxUsable ? ['box', 'graph'] : ['graph'];
  let failed: unknown = null;
  for (const path of paths) {
    const got = await tryOne(kind, path, deps);
    if ('processor' in got) return got;
    failed = got.failed;
  }
  if (kind !== 'deepfilter') return null;
  console.warn('[mic] DeepFilterNet не встал — собираю RNNoise');
  deps.refuseDeepFilter('Переходим на RNNoise.', failed);
  for (const path of paths) {
    const got = await tryOne('rnnoise', path, deps);
    if ('processor' in got) return got;
  }
  return null;
}

export interface FallbackDeps {
  wanted: ProcKind;
  /** Browser suppression as the setting wants it, confirmed on the capture. */
  restoreBrowserSuppression(): Promise<boolean>;
  browserSuppressionWanted: boolean;
  gateOn: boolean;
  tell(text: string): void;
  listenOnly(code: string): Promise<void>;
}

export const LIVE_FALLBACK_FAILED = 'Не удалось включить запасное шумоподавление микрофона';

/** After nothing stood: browser suppression with the guard, else listen-only. Returns whether the microphone still sends. */
export async function fallBack(deps: FallbackDeps): Promise<boolean> {
  const restored = await deps.restoreBrowserSuppression().catch(() => false);
  if (!restored) {
    await deps.listenOnly('live:noise-suppression');
    deps.tell('Шумодав не запустился — микрофон пока не отправляет звук');
    deps.tell(LIVE_FALLBACK_FAILED);
    return false;
  }
  if (deps.wanted === 'boost') {
    deps.tell(deps.gateOn ? 'Шумовой гейт не запустился — в паузах в эфир идёт звук комнаты' : 'Обработка микрофона не запустилась — работает обычный звук');
  } else {
    deps.tell(deps.browserSuppressionWanted ? 'Шумодав не запустился — включено обычное шумоподавление' : 'Шумодав не запустился — обычное шумоподавление выключено в настройках');
  }
  return true;
}
