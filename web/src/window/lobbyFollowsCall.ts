// The lobby of a guild follows the user's call there: kept on the call's channel while the call is
// open over the window, and given the reason when the call ends (or closed, when the reason is a
// channel or guild gone).
import { useEffect, useRef } from 'react';
import { useShallow } from 'zustand/react/shallow';
import * as store from '../store';
import { useVoice } from '../store/voice';

export function useLobbyFollowsCall(overlayExpanded: boolean): void {
  const call = useVoice(
    useShallow((state) => ({ channelId: state.channelId, guildId: state.guildId, kind: state.kind, ladder: state.лестница, move: state.переходВ?.channelId ?? null })),
  );
  const last = useRef<{ channelId: string; guildId: string } | null>(null);

  useEffect(() => {
    if (call.channelId !== null) {
      last.current = call.kind === 'channel' && call.guildId ? { channelId: call.channelId, guildId: call.guildId } : null;
      return;
    }
    if (call.ladder || call.move !== null || !last.current) return;
    const ended = last.current;
    last.current = null;
    const state = store.useApp.getState();
    const reason = state.причинаКонцаЗвонка;
    store.rememberCallEnd(null);
    if (state.прихожие[ended.guildId]?.channelId !== ended.channelId) return;
    if (store.прихожаяЗапрещена(reason)) store.закрытьПрихожую(ended.guildId);
    else store.открытьПрихожую(ended.guildId, ended.channelId, reason);
  }, [call.channelId, call.guildId, call.kind, call.ladder, call.move]);

  useEffect(() => {
    if (!overlayExpanded || call.kind !== 'channel' || !call.channelId || !call.guildId || call.move !== null) return;
    if (store.useApp.getState().прихожие[call.guildId]?.channelId !== call.channelId) store.открытьПрихожую(call.guildId, call.channelId);
  }, [overlayExpanded, call.kind, call.channelId, call.guildId, call.move]);
}
