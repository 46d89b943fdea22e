// The in-game overlay's settings on this device: what it shows, where and how opaque. Every read
// and write passes the normalisation, so a damaged stored value never reaches the overlay.
import { create } from 'zustand';

export const OVERLAY_SETTINGS_KEY = 'quoval_overlay_settings';
export const OVERLAY_POSITIONS = ['tl', 'tc', 'tr', 'lm', 'cm', 'rm', 'bl', 'bc', 'br'] as const;
export type OverlayPosition = (typeof OVERLAY_POSITIONS)[number];
export const POSITION_NAMES: Readonly<Record<OverlayPosition, string>> = {
  tl: 'слева сверху',
  tc: 'вверху по центру',
  tr: 'справа сверху',
  lm: 'слева посередине',
  cm: 'по центру',
  rm: 'справа посередине',
  bl: 'слева снизу',
  bc: 'внизу по центру',
  br: 'справа снизу',
};

export interface OverlaySettings {
  enabled: boolean;
  onlySpeaking: boolean;
  maxRows: number;
  opacity: number;
  voiceCorner: OverlayPosition;
  toastCorner: OverlayPosition;
  islandAt: OverlayPosition;
  messages: 'dm' | 'off';
  quiet: boolean;
}

export const OVERLAY_DEFAULTS: Readonly<OverlaySettings> = Object.freeze({
  enabled: true,
  onlySpeaking: true,
  maxRows: 8,
  opacity: 0.78,
  voiceCorner: 'lm',
  toastCorner: 'bc',
  islandAt: 'bc',
  messages: 'dm',
  quiet: false,
});

const flag = (value: unknown, fallback: boolean) => (typeof value === 'boolean' ? value : fallback);
const within = (value: unknown, min: number, max: number, fallback: number) => (typeof value === 'number' && Number.isFinite(value) ? Math.min(max, Math.max(min, value)) : fallback);
const position = (value: unknown, fallback: OverlayPosition) => ((OVERLAY_POSITIONS as readonly unknown[]).includes(value) ? (value as OverlayPosition) : fallback);

export function normaliseOverlaySettings(value: unknown): OverlaySettings {
  if (!value || typeof value !== 'object' || Array.isArray(value)) return { ...OVERLAY_DEFAULTS };
  const raw = value as Record<string, unknown>;
  const d = OVERLAY_DEFAULTS;
  return {
    enabled: flag(raw.enabled, d.enabled),
    onlySpeaking: flag(raw.onlySpeaking, d.onlySpeaking),
    maxRows: Math.round(within(raw.maxRows, 3, 16, d.maxRows)),
    opacity: within(raw.opacity, 0.4, 1, d.opacity),
    voiceCorner: position(raw.voiceCorner, d.voiceCorner),
    toastCorner: position(raw.toastCorner, d.toastCorner),
    islandAt: position(raw.islandAt, d.islandAt),
    messages: raw.messages === 'off' ? 'off' : 'dm',
    quiet: raw.quiet === true,
  };
}

function readStored(): OverlaySettings {
  try {
    const text = localStorage.getItem(OVERLAY_SETTINGS_KEY);
    return normaliseOverlaySettings(text === null ? null : JSON.parse(text));
  } catch {
    return { ...OVERLAY_DEFAULTS };
  }
}

export const useOverlaySettings = create<OverlaySettings>(() => readStored());

/** Normalises, publishes and stores; true only when the stored text reads back equal. */
export function saveOverlaySettings(settings: unknown): boolean {
  const clean = normaliseOverlaySettings(settings);
  useOverlaySettings.setState(clean, true);
  const text = JSON.stringify(clean);
  try {
    localStorage.setItem(OVERLAY_SETTINGS_KEY, text);
    return localStorage.getItem(OVERLAY_SETTINGS_KEY) === text;
  } catch {
    return false;
  }
}
