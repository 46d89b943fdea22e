// Whether the expanded call overlay is open: asked for by `openCallOverlay`, by the call's channel
// being the open lobby of the viewed guild, and folded by the user, by the call's end, by a channel
// chat opened in the frame and, for the time of a move to another channel, by the move.
import { useState } from 'react';
import { useShallow } from 'zustand/react/shallow';
import * as store from '../store';
import { useVoice } from '../store/voice';

export function useCallOverlayExpanded(): { expanded: boolean; collapse(): void } {
  const [expanded, setExpanded] = useState(false);
  const call = useVoice(
    useShallow((state) => {
      const kept = state.звонокЛестницы ?? state.восстановление;
      return {
        channelId: state.channelId ?? kept?.channelId ?? null,
        guildId: (state.channelId ? state.guildId : kept?.guildId) ?? null,
        ladder: state.лестница,
        move: state.переходВ?.channelId ?? null,
      };
    }),
  );
  const lobby = store.useApp((state) => store.прихожаяОткрытогоСервера(state)?.channelId ?? null);
  const place = store.useApp((state) => `${state.view}|${state.currentGuildId}|${state.currentChannelId}|${state.settingsSection}`);
  const requests = store.useApp((state) => state.callOverlayNonce);
  const chatShown = store.useApp((state) => state.voiceChatShownNonce);

  const target = call.move ?? call.channelId;
  const key = `${place}|${target}|${lobby}`;
  // Each trigger is news once: a request, a chat shown in the frame, a view or call change
  // landing on the open lobby.
  const [seen, setSeen] = useState({ requests, chatShown, key });
  if (seen.requests !== requests || seen.chatShown !== chatShown || seen.key !== key) {
    setSeen({ requests, chatShown, key });
    if (seen.key !== key && target !== null && target === lobby) setExpanded(true);
    if (seen.chatShown !== chatShown) setExpanded(false);
    if (seen.requests !== requests) setExpanded(true);
  }

  const ended = call.channelId === null && !call.ladder && call.move === null;
  if (expanded && ended) setExpanded(false);
  const moving = call.move !== null && call.move !== call.channelId;
  return {
    expanded: expanded && !moving,
    collapse: () => {
      store.закрытьПрихожую(call.guildId);
      setExpanded(false);
    },
  };
}
