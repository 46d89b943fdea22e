// The start and end of a signed-in session in the store: the gateway connection, its status duties
// and the clean-up at sign-out.
import { connectGateway } from '../../gateway/connectGateway';
import { loadWireValidation } from '../../shared/wireValidation';
import { resetChannelCards } from '../guilds/channelCards';
import { resetGuildEmoji } from '../expressions/guildEmoji';
import { следитьЗаПоследнимКаналом } from '../guilds/lastChannel';
import { resetMemberPaging } from '../guilds/memberPaging';
import { registerRealtimeProbe } from '../../session/realtimeLink';
import { registerSignOutCleanup } from '../../session/signOutCleanup';
import { useSession } from '../../session/useSession';
import { onGatewayFrame } from './frames';
import { resetFrameHandlers } from './frames';
import { resetFeeds } from '../chat/history';
import { gatewayConnection, setGatewayConnection } from '../core/connection';
import { медиа } from '../calls/mediaLink';
import { открытьЗаписиВкладки, закрытьЗаписиВкладки, flushLocalWrites } from '../core/localWrites';
import { onGatewayUp, restoreOutbox, resetOutbox } from '../chat/outbox';
import { послеОбрываСобытий } from '../guilds/guildEvents';
import { clearPrivateReplies } from '../chat/privateReplies';
import { resetReactions } from '../chat/reactions';
import { reconnectThreads, resetThreads } from '../threads/threads';
import { перечитатьОжидающиеРеакции } from '../chat/reactionReads';
import { app, initialAppState, setApp, useApp } from '../core/useApp';
import { deleteShellCache, readShellCache } from '../guilds/shellCache';
import { cancelOwnedOperations } from '../core/ownedOperations';
import { afterReconnect, firstLoad, loadStaffCounts, reloadStaleVisible, restoreSaved, watchPage } from './sessionDuties';
import { keepSavedPlaces } from '../view/viewMemory';
import { resetJournal } from '../chat/botJournal';
import { resetUploadRows } from '../chat/uploadRows';
import { resetUploads } from '../chat/uploads';
import { seedSync } from '../chat/unreadCounts';
import { resetBootstrap } from './bootstrap';
import { me } from '../core/currentUser';
import { послеПодключения } from '../chat/resume';
import { onPageHide, resetSettingsSync } from './settingsSync';
import { useMemberLooks } from '../guilds/memberLooks';
import { resetLooks } from '../people/lookCaches';
import { useStickerLibraries } from '../expressions/stickerLibraries';
import { useGifFavourites } from '../expressions/gifFavourites';
import { useEmojiCatalogue } from '../expressions/emojiCatalogue';
import { resetSharedGuilds } from '../people/sharedGuilds';
import { хранитьПрихожие } from '../guilds/lobbies';
import { хранитьВозраст } from '../guilds/ageGate';
import { хранитьОтметкуВходящих } from '../people/incomingSeen';
import { отправитьЗакрепленияСразу, resetDms } from '../people/social';
import { resetListOrders } from '../guilds/listOrders';
import { resetCalls } from '../calls/calls';
import { resetInviteLinks } from '../guilds/inviteLinks';

let stopSession: (() => void)[] = [];
let started = false;
let stopKeeping: (() => void)[] = [];

function onStatus(up: boolean): void {
  if (!up) {
    setApp({ wsUp: false });
    return;
  }
  const reconnect = app().everConnected;
  setApp({ wsUp: true, everConnected: true, voiceStateCuts: {}, voiceProjectionRealm: null });
  reconnectThreads();
  перечитатьОжидающиеРеакции();
  gatewayConnection()?.send({ t: 'call:invitation-sync', d: {} });
  onGatewayUp();
  послеПодключения();
  reloadStaleVisible();
  if (reconnect) {
    послеОбрываСобытий();
    afterReconnect();
  }
}

export function init(): void {
  if (started) return;
  started = true;
  открытьЗаписиВкладки();
  stopSession = [keepSavedPlaces(useApp), watchPage()];
  restoreSaved();
  restoreOutbox();
  stopKeeping = [хранитьПрихожие(), хранитьВозраст(), хранитьОтметкуВходящих()];
  stopLastChannel = следитьЗаПоследнимКаналом();
  const user = me();
  // A sign-in record without a list leaves the saved one as it is.
  if (user) seedSync(user.dmOrder, user.guildOrder, user.reads, user.mutes, user.dmPins);
  if (user) {
    void readShellCache(user.steamId64).then((cached) => {
      if (cached && app().guilds.length === 0 && me()?.steamId64 === user.steamId64) {
        setApp({ guilds: cached.map((guild) => ({ ...guild, ownerId: '' })) });
      }
    });
  }
  setGatewayConnection(
    connectGateway({
      beforeConnect: loadWireValidation,
      onEvent: onGatewayFrame,
      onStatus,
      onAuthRejected: () => void useSession.getState().revalidate(),
    }),
  );
  loadStaffCounts();
  window.addEventListener('pagehide', leavePage);
  void firstLoad();
}

let stopLastChannel: (() => void) | null = null;

function leavePage(): void {
  flushLocalWrites();
  onPageHide();
  отправитьЗакрепленияСразу();
}

export function teardown(): void {
  if (!started) return;
  started = false;
  gatewayConnection()?.close();
  setGatewayConnection(null);
  for (const stop of stopSession.splice(0)) stop();
  cancelOwnedOperations();
  window.removeEventListener('pagehide', leavePage);
  for (const stop of stopKeeping.splice(0)) stop();
  resetDms();
  resetListOrders();
  resetCalls();
  resetInviteLinks();
  resetBootstrap();
  resetSettingsSync();
  void resetJournal();
  resetOutbox();
  resetUploadRows();
  resetUploads();
  resetFeeds();
  useMemberLooks.getState().reset();
  resetReactions();
  resetFrameHandlers();
  resetThreads();
  clearPrivateReplies();
  void deleteShellCache();
  stopLastChannel?.();
  stopLastChannel = null;
  resetGuildEmoji();
  resetMemberPaging();
  resetChannelCards();
  resetLooks();
  useStickerLibraries.getState().reset();
  useGifFavourites.getState().reset();
  useEmojiCatalogue.getState().reset();
  resetSharedGuilds();
  закрытьЗаписиВкладки();
  useApp.setState(initialAppState());
}

registerSignOutCleanup('app', () => teardown());
registerRealtimeProbe(() => app().wsUp || медиа().голос?.звонок().connected === true);
