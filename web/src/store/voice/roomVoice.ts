// What the call and voice-room frames of the other domains ask of the voice store.
import { connectMedia, type RoomVoice, type ShareViewers } from '../calls';
import { reannounceCall } from './callAnnouncement';
import { voiceKickApplies } from './callSession';
import { currentRoom, voiceSeq } from './currentRoom';
import { join } from './join';
import { leave } from './leave';
import { dropPrefetchedToken } from './prefetch';
import { задатьНагрузкуУзла } from './settings';
import { setVoice, voice } from './voiceCell';

const inChannel = (channelId: string) => voice().channelId === channelId;

function setViewers(channelId: string, viewersBySharer: ShareViewers): void {
  if (inChannel(channelId)) setVoice({ screenViewers: viewersBySharer });
}

export const roomVoice: RoomVoice = {
  звонок() {
    const now = voice();
    return { channelId: now.channelId, connected: now.connected, kind: now.kind, regionConnection: now.regionConnection, нагрузкаУзла: now.нагрузкаУзла };
  },
  // The page joins rooms on the plain protocol only, which has no call session record.
  currentVoiceCallSession: () => null,
  rememberDmContinuation: () => undefined,
  join: (channelId, name, kind, _unused, options) => void join(channelId, name, kind, undefined, options),
  leave: (options) => void leave(options),
  reannounce() {
    if (!voice().connected) return;
    setVoice({ нагрузкаУзла: false });
    reannounceCall();
  },
  // The page holds no session record yet, so a kick naming one never concerns it.
  voiceKickApplies: (channelId, session) => voiceKickApplies(channelId, session, { channelId: voice().channelId, regional: voice().regionConnection !== null, session: null }),
  // No source is published through a session here, so no refusal can name one.
  voiceSourceRefusalApplies: () => false,
  dropPrefetchedToken,
  проверкаЗвонка(channelId) {
    if (!inChannel(channelId) || !currentRoom()) return null;
    const seq = voiceSeq();
    return () => seq === voiceSeq() && inChannel(channelId);
  },
  applyShareViewerFrame: () => undefined,
  setShareViewer(channelId, viewer, sharer) {
    if (!inChannel(channelId)) return;
    const next: ShareViewers = {};
    for (const [who, viewers] of Object.entries(voice().screenViewers)) next[who] = viewers.filter((id) => id !== viewer);
    if (sharer) next[sharer] = [...(next[sharer] ?? []), viewer];
    setVoice({ screenViewers: next });
  },
  replaceShareViewers: (channelId, viewersBySharer) => setViewers(channelId, viewersBySharer),
  setShareViewers: (channelId, viewersBySharer) => setViewers(channelId, viewersBySharer),
  зрительПоказа(viewer, on) {
    const others = voice().зрители.filter((id) => id !== viewer);
    setVoice({ зрители: on ? [...others, viewer] : others });
  },
  задатьНагрузкуУзла,
  сверитьЗрителей(presentIds) {
    const present = new Set(presentIds);
    setVoice({ зрители: voice().зрители.filter((id) => present.has(id)) });
  },
  stopCamera: () => setVoice({ camOn: false }),
  stopScreenShare: () => setVoice({ screenSharing: false }),
  // A route notice moves a session-bound call; without a session there is nothing to move yet.
  applyVoiceRouteNotice: () => Promise.resolve('wait'),
};

connectMedia('голос', roomVoice);
