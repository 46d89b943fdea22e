// "В ЭФИРЕ" in the channel list: in the call it focuses that share and opens the call; otherwise it
// joins the channel and does so once joined.
import * as store from '../../../store';
import { useVoice } from '../../../store/voice';
import { useScreenView } from './useScreenView';

function focusShare(userId: string, ownId: string | null): void {
  const local = useVoice.getState().participants.find((participant) => participant.isLocal);
  useScreenView.getState().focusScreen(local && userId === ownId ? local.identity : userId);
  store.openCallOverlay();
}

export function watchShare(channelId: string, userId: string, ownId: string | null, join: () => void): void {
  const now = useVoice.getState();
  if (now.connected && now.channelId === channelId) {
    focusShare(userId, ownId);
    return;
  }
  join();
  const stop = useVoice.subscribe((state) => {
    if (state.channelId !== channelId && !state.connecting) {
      stop();
      return;
    }
    if (state.connected && state.channelId === channelId) {
      stop();
      focusShare(userId, ownId);
    }
  });
}
