// Presence statuses, their names and colours, and a person's effective status.
export type PresenceStatus = 'online' | 'idle' | 'dnd' | 'offline';

export const PRESENCE_NAMES: Record<PresenceStatus, string> = {
  online: 'В сети',
  idle: 'Неактивен',
  dnd: 'Не беспокоить',
  offline: 'Не в сети',
};

export const presenceColour = (status: PresenceStatus): string => `var(--${status})`;

export interface PresenceActivity {
  manual?: unknown;
  idle?: unknown;
  game?: unknown;
  games?: unknown;
}

const playing = (activity: PresenceActivity | undefined): boolean =>
  !!activity && ((activity.game !== undefined && activity.game !== null) || (Array.isArray(activity.games) && activity.games.length > 0));

/** Offline unless connected; then the manual status (but not a manual offline), idle, or online. */
export function effectiveStatus(online: boolean, activity?: PresenceActivity): PresenceStatus {
  if (!online) return 'offline';
  const manual = activity?.manual;
  if (manual === 'online' || manual === 'idle' || manual === 'dnd') return manual;
  if (activity?.idle === true && !playing(activity)) return 'idle';
  return 'online';
}
