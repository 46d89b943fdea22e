// What the call and voice-room frames of the other domains ask of the voice store.
import { connectMedia, type RoomVoice } from '../core/mediaLink';
import { me } from '../core/currentUser';
import { reannounceCall } from './callAnnouncement';
import { keepCallRecord } from './callKeeping';
import { applyVoiceRouteNotice, voiceKickApplies, voiceSourceRefusalApplies, type CallView, type RouteCall } from './callSession';
import { captureLatchArmed, retirementInFlight } from './captureLatch';
import { currentRoom, justRemoved, voiceSeq } from './currentRoom';
import { adoptDmContinuation } from './dmContinuation';
import { join } from './join';
import { leave } from './leave';
import { dropPrefetchedToken } from './prefetch';
import { currentPageGrant, currentPageProof, currentVoiceCallSession, inRegionalCall } from './regionalCall';
import { задатьНагрузкуУзла } from './settings';
import { stopCamera } from './camera';
import { stopScreenShare } from './screenShare';
import { applyShareViewerFrame, replaceShareViewers, setShareViewer, setShareViewers, зрительПоказа, сверитьЗрителей } from './shareViewers';
import { setVoice, voice } from './voiceCell';

const inChannel = (channelId: string) => voice().channelId === channelId;

const callView = (): CallView => ({ channelId: voice().channelId, regional: inRegionalCall(), session: currentVoiceCallSession() });

function routeCall(): RouteCall {
  const room = currentRoom();
  return {
    ...callView(),
    signedIn: me() !== null,
    connection: voice().regionConnection,
    // The grant counts only while the room still vouches for its proof.
    pageGrant: currentPageProof() ? currentPageGrant() : null,
    retiring: captureLatchArmed() || retirementInFlight(),
    identity: room?.regional.identity() ?? null,
    reannounce: () => roomVoice.reannounce(),
    requestRegionalRoute: (actor, identity, hasNext) => (room !== null && room === currentRoom() ? room.regional.requestRoute(actor, identity, hasNext) : false),
  };
}

export const roomVoice: RoomVoice = {
  звонок() {
    const now = voice();
    return { channelId: now.channelId, connected: now.connected, kind: now.kind, regionConnection: now.regionConnection, нагрузкаУзла: now.нагрузкаУзла };
  },
  currentVoiceCallSession,
  rememberDmContinuation(frame, actor, isCurrent) {
    if (adoptDmContinuation(frame, actor, isCurrent)) keepCallRecord();
  },
  join: (channelId, name, kind, _unused, options) => void join(channelId, name, kind, undefined, options),
  leave: (options) => void leave(options),
  reannounce() {
    if (!voice().connected || justRemoved()) return;
    setVoice({ нагрузкаУзла: false });
    reannounceCall();
  },
  voiceKickApplies: (channelId, session) => voiceKickApplies(channelId, session, callView()),
  voiceSourceRefusalApplies: (channelId, session, kind, publication) =>
    voiceSourceRefusalApplies(channelId, session, publication, currentRoom()?.regional.publication(kind, true) ?? null, callView()),
  dropPrefetchedToken,
  callCheck(channelId) {
    if (!inChannel(channelId) || !currentRoom()) return null;
    const seq = voiceSeq();
    return () => seq === voiceSeq() && inChannel(channelId);
  },
  applyShareViewerFrame,
  setShareViewer,
  replaceShareViewers,
  setShareViewers,
  зрительПоказа,
  задатьНагрузкуУзла,
  сверитьЗрителей,
  stopCamera: () => void stopCamera(),
  stopScreenShare: () => void stopScreenShare(),
  applyVoiceRouteNotice: (notice, isCurrent) => Promise.resolve(applyVoiceRouteNotice(notice, isCurrent, routeCall())),
};

connectMedia('голос', roomVoice);
