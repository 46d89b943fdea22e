// What a person is doing, as the activity line shows it: voice first, then a stream, the camera and
// every game, at most six; the custom status beside them.
import type { GameInfo } from '../shared/games';

export type ActivityEntry =
  | { kind: 'voice'; label: string; channelId?: string }
  | { kind: 'stream'; label: string }
  | { kind: 'cam'; label: string }
  | { kind: 'game'; label: string; game: GameInfo }
  | { kind: 'custom'; label: string; emoji?: string | null };

export type VoicePlace = { room: 'channel'; name: string | null; channelId?: string } | { room: 'group'; name: string | null } | { room: 'dm' } | { room: 'call' };

export function voiceLabel(place: VoicePlace): string {
  if (place.room === 'channel') return place.name ?? 'В голосовом канале';
  if (place.room === 'group') return place.name ? `В группе «${place.name}»` : 'В групповом звонке';
  return place.room === 'dm' ? 'В личном звонке' : 'В голосовом канале';
}

const MAX = 6;

export function activitiesOf(input: { voice?: VoicePlace | null; stream?: boolean; cam?: boolean; games?: readonly GameInfo[] }): ActivityEntry[] {
  const entries: ActivityEntry[] = [];
  if (input.voice) entries.push({ kind: 'voice', label: voiceLabel(input.voice), ...(input.voice.room === 'channel' && input.voice.channelId ? { channelId: input.voice.channelId } : {}) });
  if (input.stream) entries.push({ kind: 'stream', label: 'Ведёт эфир' });
  if (input.cam) entries.push({ kind: 'cam', label: 'Включена камера' });
  for (const game of input.games ?? []) entries.push({ kind: 'game', label: game.name, game });
  return entries.slice(0, MAX);
}

/** The entries shown in the line, those behind its "+n", and the words a screen reader hears for them. */
export function activityLine(activities: readonly ActivityEntry[], custom: { text: string; emoji?: string | null } | null) {
  const status: ActivityEntry | null = custom && (custom.text || custom.emoji) ? { kind: 'custom', label: custom.text, emoji: custom.emoji ?? null } : null;
  const voice = activities.find((entry) => entry.kind === 'voice') ?? null;
  const shown: ActivityEntry[] = voice ? (status ? [voice, status] : [voice]) : status ? [status] : activities.slice(0, 1);
  const all = [...activities, ...(status ? [status] : [])];
  const hidden = all.filter((entry) => !shown.includes(entry));
  const spoken = hidden.map((entry) => (entry.kind === 'voice' ? `голосовой канал «${entry.label}»` : entry.kind === 'game' ? `играет в ${entry.label}` : entry.label));
  return { shown, hidden, more: hidden.length > 0 ? `, ещё: ${spoken.join(', ')}` : '' };
}
