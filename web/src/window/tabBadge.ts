// The tab's title and icon: the place, a call, a lost link and the attention count.
import { isActiveMute, type AppState } from '../store';

type Inputs = Pick<
  AppState,
  'unread' | 'mentioned' | 'mutes' | 'channelGuild' | 'incoming' | 'incomingTotal' | 'view' | 'guild' | 'currentChannelId' | 'currentDmId' | 'dms' | 'incomingCall' | 'wsUp' | 'everConnected'
>;

const mutedNow = (state: Inputs, id: string | undefined): boolean => id !== undefined && id in state.mutes && isActiveMute(state.mutes[id]);

/** Unread of channels that are not muted, and 1 per muted channel with a mention. */
function unreadCount(state: Inputs): number {
  let count = 0;
  for (const [channelId, unread] of Object.entries(state.unread)) {
    const muted = mutedNow(state, channelId) || mutedNow(state, state.channelGuild[channelId]);
    if (!muted) count += unread;
    else if (state.mentioned[channelId]) count += 1;
  }
  return count;
}

/** Pending friend requests and the unread count. */
export function attentionCount(state: Inputs): number {
  return Math.max(state.incomingTotal, state.incoming.length) + unreadCount(state);
}

/** The shell's badge: a ringing call and the unread count. */
export function shellBadgeTotal(state: Inputs): number {
  return (state.incomingCall ? 1 : 0) + unreadCount(state);
}

function dmName(state: Inputs, dmId: string, me: string | null): string {
  const dm = state.dms.find((item) => item.id === dmId);
  if (!dm) return '';
  if (dm.name) return dm.name;
  return dm.members
    .filter((member) => member.steamId64 !== me)
    .map((member) => member.nickname ?? member.name)
    .join(', ');
}

export function placeName(state: Inputs, me: string | null): string {
  switch (state.view) {
    case 'guild': {
      const guild = state.guild;
      if (!guild) return '';
      const channel = guild.channels.find((item) => item.id === state.currentChannelId);
      if (!channel) return guild.name;
      return channel.type === 'voice' ? `${channel.name} · ${guild.name}` : `#${channel.name} · ${guild.name}`;
    }
    case 'dm':
      return state.currentDmId ? dmName(state, state.currentDmId, me) : '';
    case 'support':
      return 'Поддержка';
    case 'admin':
      return 'Админка';
    default:
      return 'Друзья';
  }
}

const countText = (n: number, cap: number) => (n > cap ? `${cap}+` : String(n));

/** The ringing caller's name as the call store keeps it (`from.name`); empty when there is none. */
function callerName(state: Inputs): string {
  const from = state.incomingCall?.from;
  const name = typeof from === 'object' && from !== null ? (from as { name?: unknown }).name : undefined;
  return typeof name === 'string' ? name : '';
}

export function tabTitle(state: Inputs, me: string | null): string {
  const attention = attentionCount(state);
  const caller = callerName(state);
  const place = placeName(state, me);
  let title = caller ? `Звонит ${caller} — QUORIN` : place ? `${place} — QUORIN` : 'QUORIN';
  if (!state.wsUp && state.everConnected) title = `Нет связи · ${title}`;
  return attention > 0 ? `(${countText(attention, 99)}) ${title}` : title;
}

export type IconMark = 'call' | 'in-call' | `number-${string}` | null;

export function iconMark(state: Inputs, inCall: boolean): IconMark {
  if (state.incomingCall) return 'call';
  const attention = attentionCount(state);
  if (attention > 0) return attention > 9 ? 'number-9plus' : `number-${attention}`;
  return inCall ? 'in-call' : null;
}
