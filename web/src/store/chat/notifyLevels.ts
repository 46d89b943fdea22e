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
    const guild = state.guilds.find((item) => item.id === guildId);
    if (guild?.defaultNotificationLevel === 'mentions') return 'mentions';
  }
  return 'all';
}

export const isMuted = (channelId: string, guildId?: string): boolean => notificationLevel(app(), channelId, guildId) !== 'all';
