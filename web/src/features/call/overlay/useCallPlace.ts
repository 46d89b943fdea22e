// The call the user is in, as the expanded views name it: its channel, name, kind and guild, kept
// through a reconnect ladder and a restoration.
import { useShallow } from 'zustand/react/shallow';
import { useVoice } from '../../../store/voice';

export function useCallPlace() {
  return useVoice(
    useShallow((state) => {
      const kept = state.звонокЛестницы ?? state.восстановление;
      return {
        inCall: (state.connected && state.channelId !== null) || state.лестница || state.восстановление !== null,
        channelId: state.channelId ?? kept?.channelId ?? null,
        channelName: (state.channelId ? state.channelName : kept?.channelName) ?? '',
        kind: (state.channelId ? state.kind : kept?.kind) ?? null,
        guildId: (state.channelId ? state.guildId : kept?.guildId) ?? null,
        connected: state.connected,
        reconnecting: state.reconnecting || state.лестница,
      };
    }),
  );
}
