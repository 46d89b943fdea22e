// What the voice settings use of the page's engine outside a call: the DeepFilterNet model's loader
// and the measurement of the echo path. The engine module hands them over when it loads; the first
// use loads it.
import { measureEchoPath } from './echoPath';
import { loadVoiceRoom } from './roomSeam';
import { voice } from './voiceCell';

export type DeepFilterModelState =
  | { вид: 'нет' }
  | { вид: 'грузится'; доля: number }
  | { вид: 'готово' }
  | { вид: 'отказ'; причина: string; где: 'загрузка' | 'запуск' };

export interface DeepFilterModel {
  состояние(): DeepFilterModelState;
  subscribe(listener: (state: DeepFilterModelState) => void): () => void;
  загрузить(): Promise<unknown>;
  отменить(): boolean;
  повторить(): Promise<unknown>;
  isCached(): Promise<boolean>;
  cachedKnown(): boolean | null;
  /** False when this build ships without the engine and model, so choosing it cannot help. */
  inBuild(): boolean;
}

export interface MicTestChainInput {
  track: MediaStreamTrack;
  audioContext: AudioContext;
  boost: number;
  isCurrent(): boolean;
}

/** The call's processing chain running on a test's microphone. */
export interface MicTestChain {
  track: MediaStreamTrack;
  kind: 'boost' | 'rnnoise' | 'deepfilter';
  /** Why DeepFilterNet gave way, when it did. */
  refusal: string | null;
  floorDb(): number | null;
  stop(): void;
}

export interface EngineTools {
  deepFilter: DeepFilterModel;
  micTestChain(kind: MicTestChain['kind'], input: MicTestChainInput): Promise<MicTestChain | null>;
  /** Whether the program's own voice can run DeepFilterNet; null outside the program. */
  nativeDeepFilter(): Promise<boolean | null>;
}

let tools: EngineTools | null = null;

export function provideEngineTools(next: EngineTools | null): void {
  tools = next;
}

/** The engine's tools, loading its module first; null when it cannot load. */
export async function engineTools(): Promise<EngineTools | null> {
  if (!tools) await loadVoiceRoom().catch(() => null);
  return tools;
}

/** The headphone check: plays a quiet signal and listens for it; refused during a call or a running check. */
export async function checkHeadphones(): Promise<boolean> {
  const now = voice();
  if (now.connected || now.connecting || now.echoMeasuring) return false;
  await measureEchoPath();
  return true;
}
