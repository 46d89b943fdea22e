// The call side of the shell's global input: its push-to-talk and hotkeys reach the same switches
// as the page's own keys, and its notices join the store's toasts.
import type { GlobalInputHost } from '../../services/desktop/inputState';
import { mediaSide } from '../core/mediaLink';
import { serviceToast } from '../view';
import { pushToTalk, toggleDeafen, toggleMute } from './microphone';
import { subscribeVoice, voice } from './voiceCell';

export const globalKeysHost: GlobalInputHost = {
  holdPushToTalk: (held) => pushToTalk(held),
  releasePushToTalk: () => pushToTalk(false, true),
  toggleMute,
  toggleDeafen,
  notice: (id, author, text, place) => serviceToast(id, author, text, { where: place }),
  callActive: () => voice().connected || voice().connecting,
  pushToTalkMode: () => voice().inputMode === 'ptt',
  sharingScreen: () => voice().screenSharing,
  stopScreenShare: () => mediaSide().голос?.stopScreenShare(),
  subscribe: (listener) =>
    subscribeVoice((now, before) => {
      if (now.connected !== before.connected || now.connecting !== before.connecting || now.inputMode !== before.inputMode || now.screenSharing !== before.screenSharing) listener();
    }),
};
