// `VoiceLobby`: a guild voice channel's page before joining: who sits in it, why the user's last call
// there ended, one join button with its refusal, and the channel's chat beside it.
import { X } from '@phosphor-icons/react';
import { useEffect, useId, useRef, useState } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { Avatar } from '../../../kit/Avatar';
import { pushLayer } from '../../../kit/layers';
import { useSession } from '../../../services/session/useSession';
import * as store from '../../../store';
import { useVoice } from '../../../store/voice';
import { entryOf } from '../../../shared/entryRules';
import { displayName } from '../tiles';
import { endReasonText, FACES_SHOWN, joinButtonText, whoIsHere } from './lobbyText';
import { VoiceChatButton } from './VoiceChatButton';
import { VoiceChatPanel } from './VoiceChatPanel';
import './lobby.css';

export interface VoiceLobbyProps {
  guildId: string;
  channelId: string;
  причина: string | null;
  canManage: boolean;
  onНастроитьКанал?: (channelId: string) => void;
}

const NO_PEOPLE: readonly store.VoiceUser[] = [];

/** Whether the time-out still runs, and the time it was read at; re-renders once when it passes. */
function useTimeoutLeft(until: string | undefined): { left: boolean; now: number } {
  const end = until ? Date.parse(until) : NaN;
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (!Number.isFinite(end) || end <= now) return;
    const timer = setTimeout(() => setNow(Date.now()), Math.min(end - now + 50, 2 ** 31 - 1));
    return () => clearTimeout(timer);
  }, [end, now]);
  return { left: Number.isFinite(end) && end > now, now };
}

export function VoiceLobby({ guildId, channelId, причина, canManage, onНастроитьКанал }: VoiceLobbyProps) {
  const userId = useSession((state) => state.user?.steamId64);
  const guild = store.useApp((state) => (state.guild?.id === guildId ? state.guild : null));
  const channel = guild?.channels.find((item) => item.id === channelId && item.type === 'voice') ?? null;
  const people = store.useApp((state) => state.voiceStates[channelId] ?? NO_PEOPLE);
  const nicknames = store.useApp((state) => state.friendNicknames);
  const timeoutUntil = store.useApp((state) => (userId ? state.timeouts[userId] : undefined));
  const chatOpen = store.useApp((state) => state.чатГолосового === channelId);
  const voice = useVoice(useShallow((state) => ({ moving: state.переходВ?.channelId === channelId, connectingHere: state.connecting && state.channelId === channelId })));
  const { left: timedOut, now } = useTimeoutLeft(timeoutUntil);
  const joinButton = useRef<HTMLButtonElement>(null);
  const chatArea = useRef<HTMLDivElement>(null);
  const statusId = useId();

  const entry = channel && guild ? entryOf(channel, { guild, manager: canManage, timeoutUntil: timedOut ? timeoutUntil : null, occupants: people, userId, now }) : null;
  const gone = !channel || !entry || entry.locked;
  useEffect(() => {
    if (gone) store.закрытьПрихожую(guildId);
  }, [gone, guildId]);

  // Escape closes the lobby from anywhere but the chat, and the layer outlives navigation.
  useEffect(() => {
    if (gone) return;
    const release = pushLayer(
      () => {
        if (chatArea.current?.contains(document.activeElement)) return;
        store.закрытьПрихожую(guildId);
      },
      { приПереходе: 'оставить' },
    );
    return release;
  }, [gone, guildId]);

  useEffect(() => {
    if (!chatOpen) joinButton.current?.focus({ preventScroll: true });
  }, [channelId, chatOpen]);

  if (gone) return null;

  const joining = voice.moving || voice.connectingHere;
  const ordered = [...people].sort((a, b) => Number(b.id === userId) - Number(a.id === userId));
  const names = ordered.map((person) => (person.id === userId ? 'Вы' : displayName(nicknames[person.id], person.name)));
  const inside = people.some((person) => person.id === userId);
  const refusal = entry.refusal;
  const blocked = refusal !== null || joining;
  const reason = endReasonText(причина, timedOut);
  const join = () => {
    if (blocked) return;
    void useVoice.getState().join(channelId, channel.name, 'channel', undefined, { входРешён: () => store.openCallOverlay() });
  };

  return (
    <div className="voice-lobby-page" data-chat={chatOpen ? '' : undefined}>
      <section className="voice-lobby" aria-label={`Голосовой канал «${channel.name}»`}>
        <header className="voice-lobby-tools">
          <VoiceChatButton channelId={channelId} />
          <button type="button" className="icon-btn" aria-label="Закрыть — вернуться к текстовому каналу" data-tip="Закрыть · Esc" onClick={() => store.закрытьПрихожую(guildId)}>
            <X size={20} />
          </button>
        </header>
        <div className="voice-lobby-body">
          <div className="voice-lobby-faces" aria-hidden="true">
            {ordered.slice(0, FACES_SHOWN).map((person, index) => (
              <span key={person.id} className="voice-lobby-face" style={{ zIndex: FACES_SHOWN - index }}>
                <Avatar name={names[index]} seed={person.id} src={person.avatar ?? null} size={48} />
              </span>
            ))}
            {ordered.length > FACES_SHOWN ? <span className="voice-lobby-more">+{ordered.length - FACES_SHOWN}</span> : null}
          </div>
          <h2 className="voice-lobby-title">{channel.name}</h2>
          <p className="voice-lobby-who">{whoIsHere(names)}</p>
          {reason ? <p className="voice-lobby-reason">{reason}</p> : null}
          <button
            ref={joinButton}
            type="button"
            className="voice-lobby-join"
            aria-disabled={blocked || undefined}
            aria-busy={joining || undefined}
            aria-describedby={refusal ? statusId : undefined}
            onClick={join}
          >
            {joinButtonText({ joining, reason: причина, inside })}
          </button>
          {refusal ? (
            <p id={statusId} className="voice-lobby-refusal" role="status">
              {refusal}
            </p>
          ) : null}
        </div>
      </section>
      {chatOpen ? (
        <div ref={chatArea} className="voice-lobby-chat">
          <VoiceChatPanel channelId={channelId} channelName={channel.name} onClose={() => store.закрытьЧатГолосового()} onSetupChannel={onНастроитьКанал ? () => onНастроитьКанал(channelId) : undefined} />
        </div>
      ) : null}
    </div>
  );
}

export default VoiceLobby;
