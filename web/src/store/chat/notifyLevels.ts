// Notification levels of channels and guilds: a channel's own level, its mute, then its guild's.
import { app, type AppState } from '../core/useApp';

export const isActiveMute = (value: string | null | undefined): boolean =>
  value === undefined ? false : value === null ? true : Date.parse(value) > Date.now();

export function notificationLevel(state: AppState, channelId: string, guildId?: string | null): 'all' | 'mentions' | 'none' {
  const own = state.muteLevels[channelId];
  if (own === 'all') return 'all';
  if (channelId in state.mutes && isActiveMute(state.mutes[channelId])) return own === 'none' ? 'none' : 'mentions';
  if (guildId) {
    if (state.muteLevels[guildId] === 'all') return 'all';
    if (guildId in state.mutes && isActiveMute(state.mutes[guildId])) return state.muteLevels[guildId] === 'none' ? 'none' : 'mentions';
    // A loop rather than find: it runs for every message, and find's callback is made anew each time.
    for (const guild of state.guilds) if (guild.id === guildId) return guild.defaultNotificationLevel === 'mentions' ? 'mentions' : 'all';
  }
  return 'all';
}

export const isMuted = (channelId: string, guildId?: string): boolean => notificationLevel(app(), channelId, guildId) !== 'all';
