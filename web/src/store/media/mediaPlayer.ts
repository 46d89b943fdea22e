// The one playing media of the page: which attachment it is, where its single element lives
// (inline in its message, in the floating window, or parked out of sight), its volume and ducking.
import { create } from 'zustand';
import { адресБезПодписи, видВложения, type KindedAttachment } from '../../shared/attachments';
import { captureSessionOwner, useSession } from '../../services/session/useSession';
import { readPrefs, readVolume, savePrefs, saveVolume, type MediaPrefs, type Volume } from './mediaPrefs';

export type Place = 'inline' | 'window' | 'park';
export interface MediaSource {
  guildId?: string;
  channelId?: string;
  messageId?: string;
  [field: string]: unknown;
}
export interface MediaItem {
  id: number;
  key: string;
  attachment: KindedAttachment & Record<string, unknown>;
  kind: 'audio' | 'video';
  source: MediaSource;
  label: string;
}
export interface Controller {
  element: HTMLMediaElement;
  toggle(): void;
  retry(): void;
  pause(): void;
  retire(): void;
}

interface PlayerState {
  item: MediaItem | null;
  status: string;
  place: Place;
  videoHidden: boolean;
  volume: Volume;
  prefs: MediaPrefs;
  ducked: boolean;
  duckLifted: boolean;
}

export const useMediaPlayer = create<PlayerState>(() => ({
  item: null,
  status: 'пауза',
  place: 'park',
  videoHidden: false,
  volume: readVolume(),
  prefs: readPrefs(),
  ducked: false,
  duckLifted: false,
}));

const SHOW_AT = 0.66;
const HIDE_BELOW = 0.3;
const FADE_MS = 250;

interface Viewport {
  element: HTMLElement;
  key: string;
  visible: boolean;
  seen: number;
}

let nextId = 0;
let seenCounter = 0;
let sessionCheck: () => boolean = () => false;
let controller: { itemId: number; value: Controller } | null = null;
let labeller: ((source: MediaSource) => { source: MediaSource; label: string }) | null = null;
let windowElement: HTMLElement | null = null;
let parking: HTMLElement | null = null;
let fade: ReturnType<typeof setInterval> | null = null;
const viewports = new Set<Viewport>();
/** The element that holds the deck's media element; it moves, the media element inside it never restarts. */
export const host: HTMLElement | null = typeof document === 'undefined' ? null : document.createElement('div');

const state = () => useMediaPlayer.getState();
const set = (change: Partial<PlayerState>) => useMediaPlayer.setState(change);

function kindOf(attachment: KindedAttachment): 'audio' | 'video' | null {
  const kind = видВложения(attachment);
  return kind === 'audio' || kind === 'video' ? kind : null;
}

function moveHost(into: HTMLElement): void {
  if (!host || host.parentElement === into) return;
  host.parentElement?.removeAttribute('data-носитель');
  // A state-preserving move where the engine has one, so the media keeps playing.
  const move = (into as HTMLElement & { moveBefore?: (node: Node, child: Node | null) => void }).moveBefore;
  if (typeof move === 'function' && host.isConnected && into.isConnected) move.call(into, host, null);
  else into.appendChild(host);
  into.setAttribute('data-носитель', '');
}

function parkingElement(): HTMLElement {
  if (!parking) {
    parking = document.createElement('div');
    parking.hidden = true;
    parking.setAttribute('aria-hidden', 'true');
  }
  if (!parking.isConnected) document.body.appendChild(parking);
  return parking;
}

/** Where the element goes now; every change of viewports, window, preferences or status runs it. */
export function place(): void {
  const { item, status, prefs, videoHidden } = state();
  if (!item || !host) return;
  const media = controller?.itemId === item.id ? controller.value.element : null;
  if (media && (document.fullscreenElement === media || document.pictureInPictureElement === media)) return;
  const shown = [...viewports].filter((v) => v.key === item.key && v.visible && v.element.isConnected).sort((a, b) => b.seen - a.seen)[0];
  if (shown) {
    moveHost(shown.element);
    if (state().place !== 'inline') set({ place: 'inline' });
    return;
  }
  if (item.kind === 'video' && prefs.videoWindow && !videoHidden && windowElement) {
    moveHost(windowElement);
    if (state().place !== 'window') set({ place: 'window' });
    return;
  }
  if (status === 'конец') return stop();
  moveHost(parkingElement());
  if (state().place !== 'park') set({ place: 'park' });
}

export function play(attachment: KindedAttachment & Record<string, unknown>, source: MediaSource): void {
  const owner = captureSessionOwner();
  if (!owner()) return;
  const kind = kindOf(attachment);
  if (!kind) return;
  const key = адресБезПодписи(attachment.url);
  const current = state().item;
  if (current?.key === key) {
    set({ videoHidden: false });
    controller?.value.toggle();
    return place();
  }
  const labelled = labeller ? labeller(source) : { source, label: '' };
  stop();
  sessionCheck = owner;
  nextId += 1;
  set({ item: { id: nextId, key, attachment, kind, source: labelled.source, label: labelled.label }, status: 'грузится', videoHidden: false });
  place();
}

export function stop(): void {
  const { item } = state();
  if (controller) {
    const { value } = controller;
    controller = null;
    value.retire();
    value.element.pause();
    value.element.removeAttribute('src');
    value.element.load();
  }
  host?.parentElement?.removeAttribute('data-носитель');
  host?.remove();
  parking?.remove();
  if (item || state().place !== 'park') set({ item: null, status: 'пауза', place: 'park', videoHidden: false });
}

export function reportStatus(itemId: number, status: string): void {
  if (state().item?.id !== itemId) return;
  if (!sessionCheck()) return stop();
  set({ status });
  if (status === 'конец' && state().place !== 'inline') return stop();
  place();
}

export function registerController(itemId: number, value: Controller): () => void {
  if (state().item?.id !== itemId) return () => undefined;
  controller = { itemId, value };
  applyVolume(false);
  return () => {
    if (controller?.value === value) controller = null;
  };
}

export const toggle = () => controller?.value.toggle();
export const pause = () => controller?.value.pause();
export const retry = () => controller?.value.retry();
export function seek(seconds: number): void {
  if (controller && Number.isFinite(seconds)) controller.value.element.currentTime = Math.max(0, seconds);
}

export function setSourceLabeller(next: typeof labeller): () => void {
  labeller = next;
  return () => {
    if (labeller === next) labeller = null;
  };
}

/** A place that shows `key`; its visibility follows the intersection ratio with hysteresis. */
export function registerViewport(key: string, element: HTMLElement): () => void {
  const viewport: Viewport = { element, key, visible: false, seen: 0 };
  viewports.add(viewport);
  let observer: IntersectionObserver | null = null;
  if (typeof IntersectionObserver !== 'undefined') {
    observer = new IntersectionObserver((entries) => entries.forEach((entry) => seeViewport(element, entry.intersectionRatio)), { threshold: [0, HIDE_BELOW, SHOW_AT, 1] });
    observer.observe(element);
  }
  return () => {
    observer?.disconnect();
    viewports.delete(viewport);
    const item = state().item;
    if (item && item.key === key && ![...viewports].some((v) => v.key === key) && !state().prefs.keepPlaying) pause();
    place();
  };
}

/** How much of a viewport shows: visible from 0.66, hidden again below 0.3. */
export function seeViewport(element: HTMLElement, ratio: number): void {
  for (const viewport of viewports) {
    if (viewport.element !== element) continue;
    if (!viewport.visible && ratio >= SHOW_AT) {
      viewport.visible = true;
      viewport.seen = ++seenCounter;
    } else if (viewport.visible && ratio < HIDE_BELOW) viewport.visible = false;
  }
  place();
}

export function markViewportSeen(element: HTMLElement): void {
  for (const viewport of viewports) if (viewport.element === element) viewport.seen = ++seenCounter;
  place();
}

export function setWindowElement(element: HTMLElement | null): void {
  windowElement = element;
  place();
}

export const hideVideo = () => (set({ videoHidden: true }), place());
export const showVideo = () => (set({ videoHidden: false }), place());

// Volume: the level times the duck level while ducked; ducking fades, everything else applies at once.
const targetVolume = () => {
  const { volume, ducked, prefs } = state();
  return volume.уровень * (ducked ? prefs.duckLevel / 100 : 1);
};

function applyVolume(fading: boolean): void {
  const element = controller?.value.element;
  if (!element) return;
  element.muted = state().volume.тихо;
  if (fade) clearInterval(fade);
  fade = null;
  const from = element.volume;
  const to = targetVolume();
  if (!fading || Math.abs(to - from) < 0.01 || document.visibilityState === 'hidden') {
    element.volume = to;
    return;
  }
  const started = Date.now();
  fade = setInterval(() => {
    const t = Math.min(1, (Date.now() - started) / FADE_MS);
    element.volume = from + (to - from) * (1 - (1 - t) ** 2);
    if (t >= 1 && fade) {
      clearInterval(fade);
      fade = null;
    }
  }, 16);
}

export function setVolume(уровень: number, тихо: boolean): void {
  const volume = { уровень: Math.min(1, Math.max(0, уровень)), тихо };
  set({ volume });
  saveVolume(volume);
  applyVolume(false);
}

export function toggleMute(): void {
  const { уровень, тихо } = state().volume;
  if (тихо || уровень === 0) setVolume(уровень === 0 ? 0.5 : уровень, false);
  else setVolume(уровень, true);
}

export function updatePrefs(change: Partial<MediaPrefs>): void {
  const prefs = { ...state().prefs, ...change };
  prefs.duckLevel = Number.isFinite(prefs.duckLevel) ? Math.min(100, Math.max(0, Math.round(prefs.duckLevel))) : state().prefs.duckLevel;
  set({ prefs });
  savePrefs(prefs);
  if (prefs.duck === 'off' && state().ducked) {
    set({ ducked: false });
    applyVolume(true);
  }
  place();
}

/** Call and speech activity from the deck. */
export function reportCall(inCall: boolean, speaking: boolean): void {
  const { prefs, duckLifted, ducked } = state();
  const lifted = inCall ? duckLifted : false;
  const wanted = !lifted && (prefs.duck === 'call' ? inCall : prefs.duck === 'speech' ? inCall && speaking : false);
  set({ duckLifted: lifted });
  if (wanted === ducked) return;
  set({ ducked: wanted });
  applyVolume(true);
}

export function liftDuck(): void {
  set({ duckLifted: true, ducked: false });
  applyVolume(true);
}

// A hidden page takes its volume at once.
if (typeof document !== 'undefined') document.addEventListener('visibilitychange', () => void (document.visibilityState === 'hidden' && controller && applyVolume(false)));

// Invalidation: the item goes with its server, channel or message.
const sourceOf = () => state().item?.source;
export const onMessageGone = (messageId: string) => void (sourceOf()?.messageId === messageId && stop());
export function onMessageEdited(messageId: string, attachments: readonly { url?: unknown }[]): void {
  const item = state().item;
  if (item?.source.messageId !== messageId) return;
  if (!attachments.some((attachment) => typeof attachment.url === 'string' && адресБезПодписи(attachment.url) === item.key)) stop();
}

// Sign-out or another account: the item stops.
useSession.subscribe((now, before) => void (now.user?.steamId64 !== before.user?.steamId64 && stop()));
