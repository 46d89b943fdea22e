// The text chat of a voice channel: opened beside the room, held like an open channel, and read while
// it is on screen.
import { закрытВозрастом, подтянутьЛенту, dropUnheldFeeds, placeUnreadLine, markRead, attachReserve, reportViewing } from '../chat';
import { noteVoiceChatShown, открытьПрихожую, openCallOverlay } from '../view';
import { mediaSide } from '../core/mediaLink';
import { app, inOneWrite } from '../core/useApp';
import { setCalls } from './setCalls';

function voiceGuildOf(channelId: string): string | null {
  const guild = app().guild;
  return guild?.channels.some((channel) => channel.id === channelId && channel.type === 'voice') ? guild.id : null;
}

export function открытьЧатГолосового(channelId: string): void {
  if (!voiceGuildOf(channelId)) return;
  const state = app();
  const ageClosed = закрытВозрастом(state, channelId);
  const unreadLine = state.lastRead[channelId] ?? (state.unread[channelId] ? '1970-01-01T00:00:00.000Z' : null);
  inOneWrite(() => {
    setCalls({ чатГолосового: channelId });
    if (!ageClosed) placeUnreadLine(channelId, unreadLine);
  });
  if (state.чатГолосового !== null && state.чатГолосового !== channelId) attachReserve(channelId);
  dropUnheldFeeds();
  reportViewing();
  if (!ageClosed) void подтянутьЛенту(channelId);
}

/** Shows the chat route: in the lobby of the room, over the call when the user is in it. */
export function показатьЧатГолосового(channelId: string): void {
  const guildId = voiceGuildOf(channelId);
  if (!guildId) return;
  открытьПрихожую(guildId, channelId);
  const call = mediaSide().голос?.звонок();
  if (call?.connected && call.channelId === channelId) openCallOverlay();
  else noteVoiceChatShown();
  открытьЧатГолосового(channelId);
}

export function закрытьЧатГолосового(): void {
  setCalls({ чатГолосового: null, чатГолосовогоНаЭкране: false });
  reportViewing();
}

export function отметитьЧатГолосовогоНаЭкране(shown: boolean): void {
  setCalls({ чатГолосовогоНаЭкране: shown });
  const channelId = app().чатГолосового;
  if (shown && channelId && !закрытВозрастом(app(), channelId)) markRead(channelId);
  reportViewing();
}
