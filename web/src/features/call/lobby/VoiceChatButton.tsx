// The button that opens a voice channel's text chat beside the lobby or the call, with its dot.
import { ChatCircleText } from '@phosphor-icons/react';
import * as store from '../../../store';
import './lobby.css';
import { chatButtonWords } from './lobbyText';

export function VoiceChatButton({ channelId }: { channelId: string }) {
  const open = store.useApp((state) => state.чатГолосового === channelId);
  const unread = store.useApp((state) => state.unread[channelId] ?? 0);
  const mentioned = store.useApp((state) => state.mentioned[channelId] === true);
  const words = chatButtonWords(open, unread, mentioned);
  return (
    <button
      type="button"
      className="icon-btn voice-chat-button"
      aria-label={words.label}
      aria-pressed={open}
      data-tip={words.tip}
      onClick={() => (open ? store.закрытьЧатГолосового() : store.открытьЧатГолосового(channelId))}
    >
      <ChatCircleText size={20} />
      {words.dot ? <span className="voice-chat-dot" data-mention={words.dot === 'упоминание' ? '' : undefined} aria-hidden="true" /> : null}
    </button>
  );
}
