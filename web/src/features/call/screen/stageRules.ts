// The stage's decisions as plain functions: whose share is current, where it shows, which shares
// the page receives at all, which one it reports as watched, and the labels over the picture.
import type { ScreenSlot } from './useScreenView';

export type StageMode = 'full' | 'inline' | 'docked';
export type PipCorner = 'top-left' | 'top-right' | 'bottom-left' | 'bottom-right';

export interface Sharer {
  identity: string;
  isLocal: boolean;
}

/** The current sharer: the selected one while it shares, else the first remote, else the own share. */
export function currentSharer<T extends Sharer>(sharers: readonly T[], selected: string | null): T | null {
  return sharers.find((sharer) => sharer.identity === selected) ?? sharers.find((sharer) => !sharer.isLocal) ?? sharers[0] ?? null;
}

export function stageMode(floating: null | 'mini' | 'full', sharers: readonly Sharer[], slots: readonly ScreenSlot[]): StageMode {
  if (floating === 'full') return 'full';
  if (floating === null && sharers.some((sharer) => slots.some((slot) => slot.identity === sharer.identity))) return 'inline';
  return 'docked';
}

export interface VisibleInput {
  mode: StageMode;
  current: Sharer | null;
  sharers: readonly Sharer[];
  slots: readonly ScreenSlot[];
  hidden: readonly string[];
  focus: string | null;
  selected: string | null;
}

/** The shares the page receives now. */
export function visibleShares({ mode, current, sharers, slots, hidden, focus, selected }: VisibleInput): string[] {
  if (mode !== 'inline') return current && !hidden.includes(current.identity) ? [current.identity] : [];
  return sharers
    .filter((sharer) => slots.some((slot) => slot.identity === sharer.identity) && !hidden.includes(sharer.identity))
    .filter((sharer) => (focus !== null ? sharer.identity === focus : true))
    .filter((sharer) => focus !== null || selected === null || sharer.identity === selected || sharer.isLocal || !sharers.some((other) => other.identity === selected))
    .map((sharer) => sharer.identity);
}

/** The watched share: the one remote share visible, else the own one when it alone is visible. */
export function watchedShare(visible: readonly string[], ownId: string | null): string | null {
  const others = visible.filter((id) => id !== ownId);
  if (others.length === 1) return others[0];
  if (others.length === 0 && visible.length === 1) return visible[0];
  return null;
}

const CORNERS: readonly PipCorner[] = ['top-left', 'top-right', 'bottom-left', 'bottom-right'];
export const PIP_CORNER_KEY = 'quoval_pip_corner';

export function storedCorner(): PipCorner {
  try {
    const value = localStorage.getItem(PIP_CORNER_KEY);
    return CORNERS.find((corner) => corner === value) ?? 'bottom-right';
  } catch {
    return 'bottom-right';
  }
}

export function storeCorner(corner: PipCorner): void {
  try {
    localStorage.setItem(PIP_CORNER_KEY, corner);
  } catch {
    // The corner is simply not remembered.
  }
}

const MAX_HEIGHT = 16384;
const MAX_FPS = 240;

/** "1080p · 30 к/с": each part only when known and plausible. */
export function pictureLabel(height: number | undefined, fps: number | undefined): string {
  const parts: string[] = [];
  if (height !== undefined && height >= 1 && height <= MAX_HEIGHT) parts.push(`${Math.round(height)}p`);
  if (fps !== undefined && fps > 0 && fps <= MAX_FPS) parts.push(`${Math.max(1, Math.round(fps))} к/с`);
  return parts.join(' · ');
}

const weak = (quality: string | undefined) => quality === 'poor' || quality === 'lost';

/** Why a remote picture on full quality got smaller, or null while it keeps at least 80 % of its best height. */
export function degradedNote(height: number | undefined, best: number, sharerName: string, sharerQuality: string | undefined, ownQuality: string): string | null {
  if (height === undefined || best <= 0 || height >= best * 0.8) return null;
  if (weak(sharerQuality)) return `Качество ограничено — слабый интернет у ${sharerName}`;
  if (weak(ownQuality)) return 'Качество снижено — слабое соединение на вашей стороне';
  return 'Разрешение показа изменилось';
}

/** The snap corner after a drag: a fling's direction, else the side of the middle the window is on. */
export function snapCorner(center: { x: number; y: number }, area: { width: number; height: number }, fling: { vx: number; vy: number; ageMs: number } | null): PipCorner {
  const flung = fling !== null && fling.ageMs < 100 && Math.hypot(fling.vx, fling.vy) > 0.11;
  const left = flung && Math.abs(fling.vx) > 0.02 ? fling.vx < 0 : center.x < area.width / 2;
  const top = flung && Math.abs(fling.vy) > 0.02 ? fling.vy < 0 : center.y < area.height / 2;
  return `${top ? 'top' : 'bottom'}-${left ? 'left' : 'right'}`;
}

export const PINCH_MIN = 0.55;
export const PINCH_MAX = 1.15;

/** The floating picture's scale after two fingers moved from `startDistance` apart to `distance`. */
export function pinchScale(startScale: number, startDistance: number, distance: number): number {
  if (!(startDistance > 0) || !(distance > 0)) return startScale;
  return Math.min(PINCH_MAX, Math.max(PINCH_MIN, (startScale * distance) / startDistance));
}
