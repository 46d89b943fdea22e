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

const JOIN_WAIT_MS = 120_000;

export function watchShare(channelId: string, userId: string, ownId: string | null, join: () => void): void {
  const now = useVoice.getState();
  if (now.connected && now.channelId === channelId) {
    focusShare(userId, ownId);
    return;
  }
  join();
  // The join may wait for the user (a lobby, a question); a call elsewhere or a long wait ends the watch.
  const unsubscribe = useVoice.subscribe((state) => {
    if (!state.connected) return;
    stop();
    if (state.channelId === channelId) focusShare(userId, ownId);
  });
  const timer = setTimeout(() => stop(), JOIN_WAIT_MS);
  function stop(): void {
    unsubscribe();
    clearTimeout(timer);
  }
}
