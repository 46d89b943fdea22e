// Who may open or enter a channel of the open server, and the words for a refusal; shared by the
// channel rows, the voice rooms and dragging people between rooms.
import { can, PERM } from './permissionBits';
import type { Channel, GuildDetail } from './wire/guilds';

const { MANAGE_CHANNELS, VIEW_CHANNEL, CONNECT } = PERM;
export const BADGE_LIMIT_MAX = 29;

/** The member may manage the server's channels: its owner, or by the server-wide permissions. */
export function managesChannels(guild: GuildDetail, userId: string | undefined): boolean {
  if (userId !== undefined && guild.ownerId === userId) return true;
  return !!guild.me && (guild.me.owner || can(guild.me.permissions, MANAGE_CHANNELS));
}

export interface Entry {
  locked: boolean;
  mayConnect: boolean;
  /** Why the member may not go in, or null. */
  refusal: string | null;
}

interface EntryContext {
  guild: GuildDetail;
  manager: boolean;
  /** The end of the member's time-out (ISO), when one is set. */
  timeoutUntil?: string | null;
  occupants: readonly { id: string }[];
  userId: string | undefined;
  now: number;
}

const hoursAndMinutes = (time: number): string => new Date(time).toLocaleTimeString('ru-RU', { hour: '2-digit', minute: '2-digit' });

export function entryOf(channel: Channel, { guild, manager, timeoutUntil, occupants, userId, now }: EntryContext): Entry {
  const mask = guild.channelPerms?.[channel.id];
  const locked = mask === undefined ? channel.private === true && !manager : !can(mask, VIEW_CHANNEL);
  const mayConnect = !locked && (mask === undefined || can(mask, CONNECT));
  const timedOut = timeoutUntil ? Date.parse(timeoutUntil) > now : false;
  let refusal: string | null = null;
  if (locked) refusal = mask === undefined ? 'Только для админов' : 'Канал закрыт для вас';
  else if (timedOut) refusal = `Тайм-аут — до ${hoursAndMinutes(Date.parse(timeoutUntil as string))}`;
  else if (channel.type === 'voice' && !mayConnect) refusal = 'Входить сюда запрещено правилами канала';
  else if (channel.type === 'voice' && !manager && !occupants.some((person) => person.id === userId)) {
    const limit = channel.userLimit ?? 0;
    if (limit > 0 && occupants.length >= limit) refusal = fullText(occupants.length, limit);
  }
  return { locked, mayConnect, refusal };
}

export const fullText = (count: number, limit: number): string => `Комната заполнена — ${count} из ${limit}`;

/** The occupancy badge is shown only for limits from 1 to 29; each number takes at least two digits. */
export function occupancyBadge(count: number, limit: number | undefined): string | null {
  if (!limit || limit < 1 || limit > BADGE_LIMIT_MAX) return null;
  const pad = (value: number) => String(value).padStart(2, '0');
  return `${pad(count)}/${pad(limit)}`;
}
