// The start and end of a signed-in session in the store: the gateway connection, its status duties
// and the clean-up at sign-out.
import { connectGateway } from '../gateway/connectGateway';
import { loadWireValidation } from '../shared/wireValidation';
import { забытьКарточкиКаналов } from './channelCards';
import { сброситьЭмодзи } from './guildEmoji';
import { следитьЗаПоследнимКаналом } from './lastChannel';
import { сброситьУчастников } from './memberPaging';
import { registerSignOutCleanup } from '../session/signOutCleanup';
import { useSession } from '../session/useSession';
import { onGatewayFrame, сброситьДиспетчер } from './dispatch';
import { сброситьЛенты } from './history';
import { link, setLink } from './link';
import { открытьЗаписиВкладки, закрытьЗаписиВкладки, flushLocalWrites } from './localWrites';
import { onGatewayUp, restoreOutbox, сброситьОчередь } from './outbox';
import { послеОбрываСобытий } from './guildEvents';
import { clearPrivateReplies } from './privateReplies';
import { сброситьРеакции } from './reactions';
import { reconnectThreads, resetThreads } from './threads';
import { перечитатьОжидающиеРеакции } from './reactionReads';
import { app, initialAppState, setApp, useApp } from './useApp';
import { deleteShellCache, readShellCache } from './shellCache';
import { cancelOwnedOperations } from './ownedOperations';
import { afterReconnect, firstLoad, loadStaffCounts, reloadStaleVisible, restoreSaved, watchPage } from './sessionDuties';
import { keepSavedPlaces } from './viewMemory';
import { resetJournal } from './botJournal';
import { сброситьПлитки } from './uploadRows';
import { снятьВсеЗагрузки } from './uploads';
import { seedSync } from './unreadCounts';
import { сброситьСтарт } from './bootstrap';
import { me } from './link';
import { послеПодключения } from './resume';
import { onPageHide, сброситьСохранение } from './settingsSync';
import { useMemberLooks } from './memberLooks';
import { забытьОблики } from './lookCaches';
import { useStickerLibraries } from './stickerLibraries';
import { useGifFavourites } from './gifFavourites';
import { useEmojiCatalogue } from './emojiCatalogue';
import { забытьОбщие } from './sharedGuilds';
import { хранитьПрихожие } from './lobbies';
import { хранитьВозраст } from './ageGate';
import { хранитьОтметкуВходящих } from './incomingSeen';
import { отправитьЗакрепленияСразу, сброситьЛичные } from './social';
import { сброситьСвёрнутое } from './listOrders';
import { сброситьЗвонкиСтора } from './calls';
import { сброситьСсылки } from './inviteLinks';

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
