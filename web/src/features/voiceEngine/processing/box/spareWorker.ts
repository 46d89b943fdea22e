// At most one microphone worker whose DeepFilterNet engine is already started, kept for the next
// box start so that a switch to DeepFilterNet needs no model start.

import type { DeepFilterAssets } from '../deepFilterAssets';
import { DF_SUPPRESSION_DB } from '../deepFilterAssets';
import { boxAvailable, browserBoxEnv, type BoxEnv, type WorkerPort } from './boxEnv';
import { workerMessage } from './workerMessages';

export const SPARE_LIFETIME_MS = 120_000;
export const SPARE_RULE_POLL_MS = 5_000;
export const SPARE_READY_MS = 10_000;

export type SpareAnswer = 'готов' | 'нет' | { отказ: string };

interface Spare {
  worker: WorkerPort;
  активы: DeepFilterAssets;
  готов: Promise<SpareAnswer>;
  готовСейчас: boolean;
  срок: ReturnType<typeof setTimeout> | null;
  опрос: ReturnType<typeof setInterval> | null;
  отдан: boolean;
}

let owner: { token: object; rule: () => boolean } | null = null;
let spare: Spare | null = null;

export function setSpareOwner(token: object, rule: () => boolean): void {
  if (owner?.token !== token) discard();
  owner = { token, rule };
}

export function clearSpareOwner(token: object): void {
  if (owner?.token !== token) return;
  discard();
  owner = null;
}

export function discardSpareWorker(token: object): void {
  if (owner?.token === token) discard();
}

export const spareReadyNow = (): boolean => spare?.готовСейчас === true;

/** The DeepFilterNet message that starts a worker's engine from these assets. */
export function deepFilterStart(assets: DeepFilterAssets, env: BoxEnv) {
  return { wasmModule: assets.wasmModule, modelBytes: assets.modelBytes.slice(), suppressionDb: DF_SUPPRESSION_DB, workletUrl: env.workletUrl() };
}

function discard(): void {
  const s = spare;
  spare = null;
  if (!s) return;
  clearTimers(s);
  if (!s.отдан) {
    s.worker.onmessage = s.worker.onerror = null;
    s.worker.postMessage({ type: 'stop' });
    s.worker.terminate();
  }
}

function clearTimers(s: Spare): void {
  if (s.срок) clearTimeout(s.срок);
  if (s.опрос) clearInterval(s.опрос);
  s.срок = s.опрос = null;
}

function ruleSays(): boolean {
  try {
    return owner?.rule() === true;
  } catch (error) {
    console.warn('[mic] правило запаса DeepFilterNet бросило — воркер не держим:', error);
    return false;
  }
}

function armTimers(s: Spare): void {
  clearTimers(s);
  s.срок = setTimeout(() => spare === s && discard(), SPARE_LIFETIME_MS);
  s.опрос = setInterval(() => {
    if (spare === s && !ruleSays()) discard();
  }, SPARE_RULE_POLL_MS);
}

export async function prepareSpareWorker(token: object, env: BoxEnv = browserBoxEnv): Promise<SpareAnswer> {
  const assets = env.deepFilter();
  if (owner?.token !== token || !assets || !boxAvailable(env)) return 'нет';
  if (spare && spare.активы === assets) {
    armTimers(spare);
    return spare.готов;
  }
  discard();
  let worker: WorkerPort;
  try {
    worker = env.makeWorker();
  } catch (error) {
    console.warn('[mic] воркер для прогрева DeepFilterNet не поднялся:', error);
    return 'нет';
  }
  let settle!: (answer: SpareAnswer) => void;
  const s: Spare = { worker, активы: assets, готов: new Promise((r) => (settle = r)), готовСейчас: false, срок: null, опрос: null, отдан: false };
  spare = s;
  const wait = setTimeout(() => settle({ отказ: 'движок не встал за 10 с' }), SPARE_READY_MS);
  worker.onmessage = ({ data }) => {
    const m = workerMessage.safeParse(data);
    if (!m.success) return;
    if (m.data.type === 'prepared') {
      s.готовСейчас = true;
      settle('готов');
    } else if (m.data.type === 'prepare-failed') {
      settle({ отказ: m.data.reason });
    }
  };
  worker.onerror = (event) => {
    const reason = `worker: ${event.message || 'uncaught error'}`;
    if (!s.готовСейчас) settle({ отказ: reason });
    else console.warn('[mic] тёплый воркер DeepFilterNet умер в запасе:', reason);
    if (spare === s) discard();
  };
  armTimers(s);
  try {
    worker.postMessage({ type: 'prepare', deepFilter: deepFilterStart(assets, env) });
  } catch (error) {
    console.warn('[mic] воркер для прогрева DeepFilterNet не поднялся:', error);
    clearTimeout(wait);
    discard();
    return 'нет';
  }
  const answer = await s.готов;
  clearTimeout(wait);
  if (answer !== 'готов' && spare === s) discard();
  return answer;
}

/** Hands the spare over when the owner matches and it holds these assets. */
export function takeSpare(token: object | undefined, assets: DeepFilterAssets): { worker: WorkerPort; готовСейчас: boolean } | null {
  const s = spare;
  if (!s || !token || owner?.token !== token || s.активы !== assets) return null;
  spare = null;
  s.отдан = true;
  clearTimers(s);
  s.worker.onmessage = s.worker.onerror = null;
  return { worker: s.worker, готовСейчас: s.готовСейчас };
}

/** A stopped transport's worker becomes the spare when there is none and the owner's rule agrees. */
export function parkWorker(token: object | undefined, worker: WorkerPort, assets: DeepFilterAssets): boolean {
  if (spare || !token || owner?.token !== token || !ruleSays()) return false;
  const s: Spare = { worker, активы: assets, готов: Promise.resolve('готов'), готовСейчас: true, срок: null, опрос: null, отдан: false };
  worker.onmessage = null;
  worker.onerror = (event) => {
    console.warn('[mic] тёплый воркер DeepFilterNet умер в запасе:', `worker: ${event.message || 'uncaught error'}`);
    if (spare === s) discard();
  };
  spare = s;
  armTimers(s);
  return true;
}
