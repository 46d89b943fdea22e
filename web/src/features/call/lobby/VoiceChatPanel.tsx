// `VoiceChatPanel`: a voice channel's text chat beside its lobby or its call. While it is on screen
// the store reads the chat as seen.
import { X } from '@phosphor-icons/react';
import { useEffect, useRef } from 'react';
import { chunkPart } from '../../../kit/chunks';
import * as store from '../../../store';
import './lobby.css';
import { AgeGate } from '../../channels';

const ChatView = chunkPart<{ channelId: string; channelName: string; onSetupChannel?: () => void }>('лента-сообщений', 'default');

export interface VoiceChatPanelProps {
  channelId: string;
  channelName: string;
  onClose(): void;
  onSetupChannel?: () => void;
}

const finePointer = (): boolean => typeof matchMedia === 'function' && matchMedia('(hover: hover) and (pointer: fine)').matches;

export function VoiceChatPanel({ channelId, channelName, onClose, onSetupChannel }: VoiceChatPanelProps) {
  const ageClosed = store.useApp((state) => store.закрытВозрастом(state, channelId));
  const panel = useRef<HTMLElement>(null);

  useEffect(() => {
    store.отметитьЧатГолосовогоНаЭкране(true);
    return () => store.отметитьЧатГолосовогоНаЭкране(false);
  }, [channelId]);

  // A keyboard-and-mouse user types at once; on touch the keyboard would cover the chat.
  useEffect(() => {
    if (!finePointer()) return;
    const frame = requestAnimationFrame(() => panel.current?.querySelector<HTMLTextAreaElement>('textarea')?.focus({ preventScroll: true }));
    return () => cancelAnimationFrame(frame);
  }, [channelId]);

  return (
    <aside ref={panel} className="voice-chat-panel" aria-label={`Чат канала «${channelName}»`} data-chat="">
      <header className="voice-chat-head">
        <h3>{channelName}</h3>
        <button type="button" className="icon-btn" aria-label="Закрыть чат" data-tip="Закрыть чат" onClick={onClose}>
          <X size={18} />
        </button>
      </header>
      <div className="voice-chat-body">{ageClosed ? <AgeGate channelId={channelId} name={channelName} /> : <ChatView channelId={channelId} channelName={channelName} onSetupChannel={onSetupChannel} />}</div>
    </aside>
  );
}
