// The start and end of a signed-in session in the store: the gateway connection, its status duties
// and the clean-up at sign-out.
import { connectGateway } from '../../gateway/connectGateway';
import { loadWireValidation } from '../../shared/wireValidation';
import { забытьКарточкиКаналов } from '../guilds/channelCards';
import { сброситьЭмодзи } from '../expressions/guildEmoji';
import { следитьЗаПоследнимКаналом } from '../guilds/lastChannel';
import { сброситьУчастников } from '../guilds/memberPaging';
import { registerRealtimeProbe } from '../../session/realtimeLink';
import { registerSignOutCleanup } from '../../session/signOutCleanup';
import { useSession } from '../../session/useSession';
import { onGatewayFrame, сброситьДиспетчер } from '../chat/frames';
import { сброситьЛенты } from '../chat/history';
import { link, setLink } from '../core/connection';
import { медиа } from '../calls/mediaLink';
import { открытьЗаписиВкладки, закрытьЗаписиВкладки, flushLocalWrites } from '../core/localWrites';
import { onGatewayUp, restoreOutbox, сброситьОчередь } from '../chat/outbox';
import { послеОбрываСобытий } from '../guilds/guildEvents';
import { clearPrivateReplies } from '../chat/privateReplies';
import { сброситьРеакции } from '../chat/reactions';
import { reconnectThreads, resetThreads } from '../threads/threads';
import { перечитатьОжидающиеРеакции } from '../chat/reactionReads';
import { app, initialAppState, setApp, useApp } from '../core/useApp';
import { deleteShellCache, readShellCache } from '../guilds/shellCache';
import { cancelOwnedOperations } from '../core/ownedOperations';
import { afterReconnect, firstLoad, loadStaffCounts, reloadStaleVisible, restoreSaved, watchPage } from './sessionDuties';
import { keepSavedPlaces } from '../view/viewMemory';
import { resetJournal } from '../chat/botJournal';
import { сброситьПлитки } from '../chat/uploadRows';
import { снятьВсеЗагрузки } from '../chat/uploads';
import { seedSync } from '../chat/unreadCounts';
import { сброситьСтарт } from './bootstrap';
import { me } from '../core/connection';
import { послеПодключения } from '../chat/resume';
import { onPageHide, сброситьСохранение } from './settingsSync';
import { useMemberLooks } from '../guilds/memberLooks';
import { забытьОблики } from '../people/lookCaches';
import { useStickerLibraries } from '../expressions/stickerLibraries';
import { useGifFavourites } from '../expressions/gifFavourites';
import { useEmojiCatalogue } from '../expressions/emojiCatalogue';
import { забытьОбщие } from '../people/sharedGuilds';
import { хранитьПрихожие } from '../guilds/lobbies';
import { хранитьВозраст } from '../guilds/ageGate';
import { хранитьОтметкуВходящих } from '../people/incomingSeen';
import { отправитьЗакрепленияСразу, сброситьЛичные } from '../people/social';
import { сброситьСвёрнутое } from '../guilds/listOrders';
import { сброситьЗвонкиСтора } from '../calls/calls';
import { сброситьСсылки } from '../guilds/inviteLinks';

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
  link()?.send({ t: 'call:invitation-sync', d: {} });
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
  setLink(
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
  link()?.close();
  setLink(null);
  for (const stop of stopSession.splice(0)) stop();
  cancelOwnedOperations();
  window.removeEventListener('pagehide', leavePage);
  for (const stop of stopKeeping.splice(0)) stop();
  сброситьЛичные();
  сброситьСвёрнутое();
  сброситьЗвонкиСтора();
  сброситьСсылки();
  сброситьСтарт();
  сброситьСохранение();
  void resetJournal();
  сброситьОчередь();
  сброситьПлитки();
  снятьВсеЗагрузки();
  сброситьЛенты();
  useMemberLooks.getState().забыть();
  сброситьРеакции();
  сброситьДиспетчер();
  resetThreads();
  clearPrivateReplies();
  void deleteShellCache();
  stopLastChannel?.();
  stopLastChannel = null;
  сброситьЭмодзи();
  сброситьУчастников();
  забытьКарточкиКаналов();
  забытьОблики();
  useStickerLibraries.getState().забыть();
  useGifFavourites.getState().забыть();
  useEmojiCatalogue.getState().забыть();
  забытьОбщие();
  закрытьЗаписиВкладки();
  useApp.setState(initialAppState());
}

registerSignOutCleanup('app', () => teardown());
registerRealtimeProbe(() => app().wsUp || медиа().голос?.звонок().connected === true);
