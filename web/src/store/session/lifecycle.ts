// The start and end of a signed-in session in the store: the gateway connection, its status duties
// and the clean-up at sign-out.
import { connectGateway } from '../../services/gateway/connectGateway';
import { loadWireValidation } from '../../shared/wireValidation';
import { registerRealtimeProbe } from '../../services/session/realtimeLink';
import { registerSignOutCleanup } from '../../services/session/signOutCleanup';
import { useSession } from '../../services/session/useSession';
import { forgetVoiceCuts, resetCalls } from '../calls';
import { mediaSide } from '../core/mediaLink';
import { onGatewayUp, restoreOutbox, resetChat, rereadPendingReactions, afterConnect, keepAgeAcceptances } from '../chat';
import { gatewayConnection, setGatewayConnection } from '../core/connection';
import { me } from '../core/currentUser';
import { openTabWrites, закрытьЗаписиВкладки, flushLocalWrites } from '../core/localWrites';
import { cancelOwnedOperations } from '../core/ownedOperations';
import { app, inOneWrite, useApp } from '../core/useApp';
import { setSession } from './setSession';
import { keepSavedPlaces } from '../core/viewMemory';
import { resetExpressions } from '../expressions';
import { deleteShellCache, readShellCache, resetGuilds, takeSignInGuilds, followLastChannel, послеОбрываСобытий } from '../guilds';
import { resetPeople, keepIncomingSeen, sendPinsNow } from '../people';
import { reconnectThreads, resetThreads } from '../threads';
import { resetView, keepLobbies } from '../view';
import { dropHeldFrames, takeGatewayFrame } from '../core/frameIntake';
import { resetSession } from './reset';
import { onPageHide } from './settingsSync';
import { seedSync } from './signInSync';
import { afterReconnect, firstLoad, loadStaffCounts, reloadStaleVisible, restoreSaved, watchPage } from './sessionDuties';

let stopSession: (() => void)[] = [];
let started = false;
let stopKeeping: (() => void)[] = [];

function onStatus(up: boolean): void {
  if (!up) {
    setSession({ wsUp: false });
    return;
  }
  const reconnect = app().everConnected;
  inOneWrite(() => {
    setSession({ wsUp: true, everConnected: true });
    forgetVoiceCuts();
  });
  reconnectThreads();
  rereadPendingReactions();
  gatewayConnection()?.send({ t: 'call:invitation-sync', d: {} });
  onGatewayUp();
  afterConnect();
  reloadStaleVisible();
  if (reconnect) {
    послеОбрываСобытий();
    afterReconnect();
  }
}

export function init(): void {
  if (started) return;
  started = true;
  openTabWrites();
  stopSession = [keepSavedPlaces(useApp), watchPage()];
  restoreSaved();
  restoreOutbox();
  stopKeeping = [keepLobbies(), keepAgeAcceptances(), keepIncomingSeen()];
  stopLastChannel = followLastChannel();
  const user = me();
  if (user) seedSync(user.dmOrder, user.guildOrder, user.reads, user.mutes, user.dmPins);
  if (user) {
    void readShellCache(user.steamId64).then((cached) => {
      if (cached && app().guilds.length === 0 && me()?.steamId64 === user.steamId64) {
        takeSignInGuilds({ guilds: cached.map((guild) => ({ ...guild, ownerId: '' })) });
      }
    });
  }
  setGatewayConnection(
    connectGateway({
      beforeConnect: loadWireValidation,
      onEvent: takeGatewayFrame,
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
  sendPinsNow();
}

export function teardown(): void {
  if (!started) return;
  started = false;
  gatewayConnection()?.close();
  setGatewayConnection(null);
  dropHeldFrames();
  for (const stop of stopSession.splice(0)) stop();
  cancelOwnedOperations();
  window.removeEventListener('pagehide', leavePage);
  for (const stop of stopKeeping.splice(0)) stop();
  stopLastChannel?.();
  stopLastChannel = null;
  void deleteShellCache();
  // Nothing this tab writes from here on is saved; every domain then forgets the session.
  закрытьЗаписиВкладки();
  for (const reset of [resetSession, resetGuilds, resetCalls, resetThreads, resetPeople, resetExpressions, resetChat, resetView]) reset();
}

registerSignOutCleanup('app', () => teardown());
registerRealtimeProbe(() => app().wsUp || mediaSide().голос?.звонок().connected === true);
