// The feed on screen: the DM, the voice channel's chat when it is shown, or the current channel.
import type { AppState } from '../core/useApp';

export function видимаяЛента(state: AppState): string | null {
  if (state.view === 'dm') return state.currentDmId;
  if (state.view === 'guild') return state.чатГолосового && state.чатГолосовогоНаЭкране ? state.чатГолосового : state.currentChannelId;
  return null;
}
