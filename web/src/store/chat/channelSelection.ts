// Opening a channel or a DM: it becomes the current one, its read line is kept, and its feed is shown
// from memory when fresh, else caught up or loaded again.
import { captureSessionOwner } from '../../services/session/useSession';
import { me } from '../core/currentUser';
import { app, inOneWrite, type AppState } from '../core/useApp';
import { закрытВозрастом } from './ageGate';
import { закрытьПрихожую, navigationGuard, closePopovers, moveTo, noteVoiceChatShown } from '../view';
import { dropUnheldFeeds, подтянутьЛенту, rememberOpened } from './history';
import { attachReserve, reserveOf } from './historyWindow';
import { notificationLevel } from './notifyLevels';
import { markRead, placeUnreadLine } from './readState';
import { awaitResume, reportViewing, channelEpochCurrent } from './resume';

const FRESH_MS = 12 * 3_600_000;

const unreadLineOf = (state: AppState, channelId: string): string | null =>
  state.lastRead[channelId] ?? (state.unread[channelId] ? '1970-01-01T00:00:00.000Z' : null);

/** A feed that needs no reload: loaded in this resume epoch, less than 12 hours ago, nothing pending. */
function isFresh(state: AppState, channelId: string): boolean {
  return (
    state.wsUp &&
    channelEpochCurrent(channelId) &&
    !!state.messages[channelId] &&
    !state.историяНеПришла.has(channelId) &&
    !reserveOf(channelId) &&
    !(channelId in state.лентаВПути) &&
    Date.now() - (state.подписаноВ[channelId] ?? 0) < FRESH_MS
  );
}


export function selectChannel(channelId: string, options: { освежение?: boolean; сервером?: boolean } = {}): void {
  const state = app();
  if (!me()) return;
  const isCurrent = captureSessionOwner();
  const listed = state.guild?.channels.find((channel) => channel.id === channelId);
  // A voice channel's text chat opens beside the room, never as the current channel.
  if (listed?.type === 'voice') return;
  const user = !options.освежение && !options.сервером;
  const guildId = state.channelGuild[channelId] ?? (listed ? state.guild!.id : null);
  const ageClosed = закрытВозрастом(state, channelId);
  const unreadLine = unreadLineOf(state, channelId);
  rememberOpened(channelId);
  inOneWrite(() => {
    moveTo((current) => ({
      currentChannelId: channelId,
      ...(user && current.view === 'boosts' && guildId !== null && guildId === current.currentGuildId ? { view: 'guild' as const } : {}),
    }));
    if (!options.освежение && !ageClosed) placeUnreadLine(channelId, unreadLine);
    if (!options.освежение) noteVoiceChatShown();
  });
  if (user && guildId) закрытьПрихожую(guildId);
  if (!options.освежение && !ageClosed) {
    markRead(channelId);
    reportViewing();
  }
  if (user && channelId !== state.currentChannelId) attachReserve(channelId);
  dropUnheldFeeds();
  if (ageClosed) return;
  const now = app();
  if (!options.освежение && now.messages[channelId] && !now.оторвано[channelId]) {
    if (isFresh(now, channelId)) return;
    void awaitResume(channelId).then((resumed) => {
      if (!resumed && isCurrent()) void подтянутьЛенту(channelId);
    });
    return;
  }
  void подтянутьЛенту(channelId);
}

/** The DM stays in the rail while open when it had unread messages (not muted) or holds the user's call. */
export function enterDm(dmId: string): void {
  closePopovers();
  navigationGuard.mark('dm');
  const state = app();
  const unread = (state.unread[dmId] ?? 0) > 0 && notificationLevel(state, dmId) === 'all';
  const user = me()?.steamId64;
  const inCall = user !== undefined && (state.voiceStates[dmId] ?? []).some((person) => person.id === user);
  moveTo({ view: 'dm', currentDmId: dmId, удержанаВРейке: unread || inCall ? dmId : null });
}

export function selectDm(dmId: string): void {
  enterDm(dmId);
  selectChannel(dmId);
}
