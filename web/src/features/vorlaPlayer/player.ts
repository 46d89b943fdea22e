// The page-wide player of the sibling service: one queue, one audio element, starts that older
// answers cannot overtake, skips past tracks that will not play, and recovery of a broken stream.
import { create } from 'zustand';
import * as media from '../../store/media';
import { storedDevice } from '../../store/voice';
import { useSession } from '../../services/session/useSession';
import { hasVorlaBinding, useVorlaSession } from '../../services/vorla/vorlaSession';
import { vorlaConfig } from '../../services/vorla/vorlaConfig';
import type { VorlaKind, VorlaTarget } from '../../shared/musicCards';
import { routeOutput } from '../sounds';
import { setVorlaPresence } from './presence';
import { silentWavUrl } from './silentWav';
import { classifyVorlaError, fetchShareTracks, requestPlayback, type QueueItem, type VorlaFailure } from './vorlaCalls';

export type VorlaStatus = 'idle' | 'loading' | 'playing' | 'paused' | 'error';

export interface VorlaPlayerState {
  queue: QueueItem[];
  index: number;
  status: VorlaStatus;
  failure: VorlaFailure | null;
  duration: number;
  origin: VorlaTarget | null;
  listLoading: VorlaTarget | null;
}

const EMPTY: VorlaPlayerState = { queue: [], index: -1, status: 'idle', failure: null, duration: 0, origin: null, listLoading: null };
export const useVorlaPlayer = create<VorlaPlayerState>(() => EMPTY);

const BUSY_ATTEMPTS = 3;
const BUSY_WAIT_MAX_MS = 5000;
const SKIP_MAX = 3;
const RECOVERY_WINDOW_MS = 60_000;
const RECOVERIES_MAX = 2;
const BACK_RESTARTS_AFTER_S = 3;
const RESUME_AFTER_LINK_MS = 5 * 60_000;
const DURATION_STEP_S = 0.25;

let element: HTMLAudioElement | null = null;
let generation = 0;
let elementGeneration = -1;
let elementTrack: string | null = null;
let elementFailed = false;
let wanted = false;
let startAbort: AbortController | null = null;
let listAbort: AbortController | null = null;
let gain = 1;
let resumeAt = 0;
let skips = 0;
let recoveries: number[] = [];
let linkNotedAt: number | null = null;
let unlocked = false;
const positionListeners = new Set<() => void>();

const state = () => useVorlaPlayer.getState();
const set = (change: Partial<VorlaPlayerState>) => useVorlaPlayer.setState(change);
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
const offline = () => typeof navigator !== 'undefined' && navigator.onLine === false;
const notifyPosition = () => positionListeners.forEach((listener) => listener());

export const currentVorlaTrack = (s: VorlaPlayerState): QueueItem | null => s.queue[s.index] ?? null;
export const vorlaHasNext = (s: VorlaPlayerState): boolean => s.index >= 0 && s.index + 1 < s.queue.length;
export const vorlaPosition = (): number => element?.currentTime ?? 0;
export function onVorlaPosition(listener: () => void): () => void {
  positionListeners.add(listener);
  return () => positionListeners.delete(listener);
}

/** Muted is 0; else the chat player's level times the track's gain, lowered while the call ducks it. */
export function vorlaVolume(): number {
  const { volume, ducked, prefs } = media.useMediaPlayer.getState();
  if (volume.тихо) return 0;
  return Math.min(1, Math.max(0, volume.уровень * gain * (ducked ? prefs.duckLevel / 100 : 1)));
}

const FADE_MS = 250;
const FADE_STEP_MS = 16;
let fade: ReturnType<typeof setInterval> | null = null;

/** A change fades over 250 ms (easing out) while the track plays in a visible page; else it applies at once. */
function applyVolume(fading = false) {
  const el = element;
  if (!el) return;
  if (fade) clearInterval(fade);
  fade = null;
  const to = vorlaVolume();
  const visible = typeof document === 'undefined' || document.visibilityState !== 'hidden';
  if (!fading || state().status !== 'playing' || !visible) {
    el.volume = to;
    return;
  }
  const from = el.volume;
  const began = Date.now();
  fade = setInterval(() => {
    const t = Math.min(1, (Date.now() - began) / FADE_MS);
    el.volume = from + (to - from) * (1 - (1 - t) ** 2);
    if (t === 1 && fade) {
      clearInterval(fade);
      fade = null;
    }
  }, FADE_STEP_MS);
}

function audio(): HTMLAudioElement {
  if (element) return element;
  const el = new Audio();
  el.preload = 'auto';
  el.addEventListener('playing', () => {
    if (!wanted || elementGeneration !== generation) return el.pause();
    // The page plays one thing at a time: the chat's own player gives way.
    if (media.useMediaPlayer.getState().item) media.stop();
    skips = 0;
    set({ status: 'playing', failure: null });
  });
  el.addEventListener('pause', () => {
    if (!el.ended && state().status !== 'error' && state().index >= 0) set({ status: 'paused' });
  });
  el.addEventListener('waiting', () => wanted && set({ status: 'loading' }));
  el.addEventListener('ended', () => {
    if (vorlaHasNext(state())) {
      set({ index: state().index + 1 });
      void start(0, true);
    } else {
      wanted = false;
      set({ status: 'paused' });
    }
  });
  el.addEventListener('error', () => {
    if (!wanted || elementGeneration !== generation) return;
    elementFailed = true;
    recover();
  });
  el.addEventListener('durationchange', () => {
    const seconds = el.duration;
    if (Number.isFinite(seconds) && Math.abs(seconds - state().duration) > DURATION_STEP_S) set({ duration: seconds });
  });
  for (const name of ['timeupdate', 'loadedmetadata', 'seeked']) el.addEventListener(name, notifyPosition);
  element = el;
  return el;
}

function fail(failure: VorlaFailure) {
  resumeAt = element && elementTrack === currentVorlaTrack(state())?.id ? element.currentTime : resumeAt;
  set({ status: 'error', failure });
}

function recover() {
  resumeAt = element?.currentTime ?? 0;
  if (offline()) return fail({ kind: 'offline' });
  const now = Date.now();
  recoveries = recoveries.filter((at) => now - at < RECOVERY_WINDOW_MS);
  if (recoveries.length >= RECOVERIES_MAX) return fail({ kind: 'stream' });
  recoveries.push(now);
  void start(resumeAt);
}

async function askPlayback(trackId: string, signal: AbortSignal, at: number) {
  for (let attempt = 1; ; attempt += 1) {
    try {
      return await requestPlayback(trackId, signal);
    } catch (error) {
      const failure = classifyVorlaError(error);
      if (signal.aborted || attempt >= BUSY_ATTEMPTS || failure.kind !== 'busy' || (failure.retryAfterMs ?? 0) > BUSY_WAIT_MAX_MS) throw error;
      await sleep(Math.max(400, failure.retryAfterMs ?? 800));
      if (at !== generation) throw error;
    }
  }
}

function startFailed(failure: VorlaFailure, automatic: boolean) {
  const skippable = failure.kind === 'unavailable' || failure.kind === 'restricted';
  if (automatic && skippable && skips < SKIP_MAX && vorlaHasNext(state())) {
    skips += 1;
    set({ index: state().index + 1 });
    void start(0, true);
    return;
  }
  fail(failure);
}

function playFailure(error: unknown): VorlaFailure | 'paused' | null {
  const name = error instanceof Error ? error.name : '';
  if (name === 'AbortError') return null;
  if (name === 'NotAllowedError') return 'paused';
  if (name === 'NotSupportedError') return { kind: 'stream' };
  return offline() ? { kind: 'offline' } : classifyVorlaError(error);
}

async function start(position = 0, automatic = false): Promise<void> {
  const at = ++generation;
  wanted = true;
  startAbort?.abort();
  const abort = new AbortController();
  startAbort = abort;
  const item = currentVorlaTrack(state());
  if (!item) return;
  set({ status: 'loading', failure: null, ...(position > 0 ? {} : { duration: 0 }) });
  const el = audio();
  if (elementTrack !== item.id) el.pause();
  if (!vorlaConfig() || !hasVorlaBinding()) return fail({ kind: useVorlaSession.getState().expired ? 'auth' : 'link' });
  let answer: { url: string; gain: number };
  try {
    answer = await askPlayback(item.id, abort.signal, at);
  } catch (error) {
    if (at === generation && !abort.signal.aborted) startFailed(classifyVorlaError(error), automatic);
    return;
  }
  if (at !== generation) return;
  gain = answer.gain;
  elementGeneration = at;
  elementTrack = item.id;
  elementFailed = false;
  el.src = answer.url;
  applyVolume();
  void routeOutput(el as unknown as Parameters<typeof routeOutput>[0], storedDevice('output') ?? '');
  if (position > 0) el.addEventListener('loadedmetadata', () => at === generation && (el.currentTime = position), { once: true });
  try {
    await el.play();
  } catch (error) {
    if (at !== generation) return;
    const failure = playFailure(error);
    if (failure === 'paused') {
      wanted = false;
      set({ status: 'paused' });
    } else if (failure) fail(failure);
  }
}

/** A manual start first plays a silent sound so that later starts are not refused as autoplay. */
function unlockAudio() {
  if (unlocked || typeof Audio === 'undefined') return;
  unlocked = true;
  const silent = new Audio(silentWavUrl());
  silent.volume = 0;
  void Promise.resolve(silent.play()).catch(() => undefined);
}

export function playVorla(queue: QueueItem[], index: number, origin: VorlaTarget | null): void {
  if (!queue[index]) return;
  unlockAudio();
  if (media.useMediaPlayer.getState().item) media.stop();
  listAbort?.abort();
  skips = 0;
  resumeAt = 0;
  set({ queue, index, origin, listLoading: null, failure: null });
  void start(0);
}

export async function playVorlaList(kind: VorlaKind, id: string): Promise<void> {
  unlockAudio();
  const at = ++generation;
  wanted = false;
  startAbort?.abort();
  element?.pause();
  listAbort?.abort();
  const abort = new AbortController();
  listAbort = abort;
  const target = { kind, id };
  set({ listLoading: target, status: state().index >= 0 ? 'paused' : 'idle' });
  const lost = (failure: VorlaFailure) => set({ queue: [], index: -1, status: 'error', failure, origin: target, listLoading: null });
  if (!vorlaConfig() || !hasVorlaBinding()) return lost({ kind: useVorlaSession.getState().expired ? 'auth' : 'link' });
  let items: QueueItem[];
  try {
    items = await fetchShareTracks(kind, id, abort.signal);
  } catch (error) {
    if (at === generation && !abort.signal.aborted) lost(classifyVorlaError(error));
    return;
  }
  if (at !== generation || abort.signal.aborted) return;
  if (items.length === 0) return lost({ kind: 'unavailable' });
  if (media.useMediaPlayer.getState().item) media.stop();
  skips = 0;
  resumeAt = 0;
  set({ queue: items, index: 0, origin: target, listLoading: null, failure: null });
  void start(0, true);
}

export function pauseVorla(): void {
  if (state().listLoading) {
    listAbort?.abort();
    generation += 1;
    set({ listLoading: null, status: state().index >= 0 ? 'paused' : 'idle' });
  }
  wanted = false;
  startAbort?.abort();
  element?.pause();
  if (state().index >= 0 && state().status !== 'error') set({ status: 'paused' });
}

export function toggleVorla(): void {
  const s = state();
  const item = currentVorlaTrack(s);
  if (!item) return;
  if (s.status === 'playing' || s.status === 'loading' || (s.status === 'paused' && wanted)) return pauseVorla();
  const el = audio();
  if (s.status === 'error' || elementTrack !== item.id || elementFailed) return void start(resumeAt || el.currentTime);
  if (el.ended) el.currentTime = 0;
  wanted = true;
  void Promise.resolve(el.play()).catch(() => start(el.currentTime));
}

export function stopVorla(): void {
  generation += 1;
  wanted = false;
  startAbort?.abort();
  listAbort?.abort();
  if (element) {
    element.pause();
    element.removeAttribute('src');
  }
  elementTrack = null;
  resumeAt = 0;
  skips = 0;
  recoveries = [];
  set(EMPTY);
}

function move(to: number) {
  unlockAudio();
  skips = 0;
  resumeAt = 0;
  set({ index: to });
  void start(0);
}

export function nextVorla(): void {
  if (vorlaHasNext(state())) move(state().index + 1);
}

export function prevVorla(): void {
  if (state().index < 0) return;
  if (element && vorlaPosition() > BACK_RESTARTS_AFTER_S && elementTrack === currentVorlaTrack(state())?.id) {
    element.currentTime = 0;
    return notifyPosition();
  }
  if (state().index > 0) move(state().index - 1);
}

export function seekVorla(seconds: number): void {
  const { duration, status } = state();
  if (!(duration > 0) || !Number.isFinite(seconds)) return;
  const to = Math.min(Math.max(0, seconds), duration - DURATION_STEP_S);
  const pending = status === 'loading' && elementGeneration !== generation;
  if (status === 'error' || pending || !element) resumeAt = to;
  else element.currentTime = to;
  notifyPosition();
}

export function retryVorla(): void {
  const { queue, origin } = state();
  if (queue.length === 0) {
    if (origin && (origin.kind === 'album' || origin.kind === 'playlist')) void playVorlaList(origin.kind, origin.id);
    return;
  }
  void start(resumeAt);
}

export function wantVorlaAfterLink(now = Date.now()): void {
  linkNotedAt = now;
}

useVorlaSession.subscribe((now, before) => {
  const s = state();
  if (now.account && !before.account) {
    if (s.failure?.kind !== 'link' && s.failure?.kind !== 'auth') return;
    if (linkNotedAt !== null && Date.now() - linkNotedAt <= RESUME_AFTER_LINK_MS) {
      linkNotedAt = null;
      retryVorla();
    } else set({ failure: null, status: s.index >= 0 || s.origin ? 'paused' : 'idle' });
  } else if (!now.account && before.account && s.index >= 0) {
    wanted = false;
    element?.pause();
    fail({ kind: now.expired ? 'auth' : 'link' });
  }
});
useSession.subscribe((now, before) => now.user?.steamId64 !== before.user?.steamId64 && stopVorla());
media.useMediaPlayer.subscribe((now, before) => {
  if (now.volume !== before.volume || now.ducked !== before.ducked || now.prefs !== before.prefs) applyVolume(true);
  // The chat's own player took over: this one gives way.
  if (now.item && now.item !== before.item && state().status !== 'idle') pauseVorla();
});
if (typeof window !== 'undefined') {
  window.addEventListener('online', () => wanted && state().failure?.kind === 'offline' && retryVorla());
}
useVorlaPlayer.subscribe((now) => setVorlaPresence(now.index >= 0));
