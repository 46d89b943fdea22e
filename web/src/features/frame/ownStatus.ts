// The second line of the user's own panel, and the moment it next changes by itself.
import { PRESENCE_NAMES, effectiveStatus, type PresenceStatus } from '../../kit/presence';
import { ownCustomStatus, type CustomStatus } from '../../shared/wire/people';
import { LONGEST_TIMER_MS } from '../../shared/timerDelay';

export interface OwnStatusInput {
  online: boolean;
  settings: { invisible?: boolean; invisibleUntil?: number | null; manualStatus?: 'online' | 'idle' | 'dnd' | null; manualUntil?: number | null; customStatus?: CustomStatus | null };
  games: readonly { name: string }[];
  inCall: boolean;
}

export function invisibleNow(settings: OwnStatusInput['settings'], now = Date.now()): boolean {
  return settings.invisible === true && (typeof settings.invisibleUntil !== 'number' || settings.invisibleUntil > now);
}

export function ownPresence(input: OwnStatusInput, now = Date.now()): PresenceStatus {
  if (invisibleNow(input.settings, now)) return 'offline';
  const manual = typeof input.settings.manualUntil === 'number' && input.settings.manualUntil <= now ? null : input.settings.manualStatus;
  return effectiveStatus(input.online, { manual });
}

/** Games first ("+n" for the rest), then the call, invisibility, the custom status, the presence. */
export function ownStatusLine(input: OwnStatusInput, now = Date.now()): { text: string; more: number; tip: string | null; emoji?: string } {
  if (input.games.length > 0) return { text: input.games[0].name, more: input.games.length - 1, tip: input.games.length > 1 ? input.games.map((game) => game.name).join(', ') : null };
  if (input.inCall) return { text: 'В голосе', more: 0, tip: null };
  if (invisibleNow(input.settings, now)) return { text: 'Невидимка', more: 0, tip: null };
  const custom = ownCustomStatus(input.settings.customStatus ?? null, now);
  if (custom) return { text: custom.text, more: 0, tip: null, ...(custom.emoji ? { emoji: custom.emoji } : {}) };
  return { text: PRESENCE_NAMES[ownPresence(input, now)], more: 0, tip: null };
}

const WAKE_AFTER_MS = 1000;

/** Wakes once a second after the nearest end of invisibility, a manual status or the custom status. */
export function wakeAtStatusEnd(settings: OwnStatusInput['settings'], wake: () => void, now = Date.now()): () => void {
  const ends = [settings.invisibleUntil, settings.manualUntil, settings.customStatus?.until].filter((end): end is number => typeof end === 'number' && end > now);
  if (ends.length === 0) return () => undefined;
  const at = Math.min(...ends) + WAKE_AFTER_MS;
  let timer: ReturnType<typeof setTimeout>;
  // Timers longer than the engine allows are chained.
  const arm = () => {
    const left = at - Date.now();
    timer = setTimeout(left > LONGEST_TIMER_MS ? arm : wake, Math.min(Math.max(0, left), LONGEST_TIMER_MS));
  };
  arm();
  return () => clearTimeout(timer);
}
