// `VoiceInviteBanner`: someone invites the user into a guild's voice channel; it goes by itself
// once the user sits there (joined on another device).
import { X } from '@phosphor-icons/react';
import { useEffect } from 'react';
import { Avatar } from '../../../kit/Avatar';
import { useSession } from '../../../services/session/useSession';
import * as store from '../../../store';
import './incoming.css';

const text = (value: unknown): string => (typeof value === 'string' ? value : '');

export function VoiceInviteBanner() {
  const invite = store.useApp((state) => state.voiceInvite);
  const me = useSession((state) => state.user?.steamId64 ?? '');
  const channelId = text(invite?.channelId);
  const alreadyThere = store.useApp((state) => channelId !== '' && (state.voiceStates[channelId] ?? []).some((person) => person.id === me));
  const inGuild = store.useApp((state) => state.guilds.some((guild) => guild.id === invite?.guildId));
  const friend = store.useApp((state) => state.friends.find((person) => person.steamId64 === (invite?.from as { id?: unknown } | undefined)?.id));
  useEffect(() => {
    if (alreadyThere) store.dismissVoiceInvite();
  }, [alreadyThere]);
  if (!invite || alreadyThere) return null;
  const from = (invite.from ?? {}) as Record<string, unknown>;
  const name = text(friend?.name) || text(from.name) || 'Кто-то';
  const avatar = text(friend?.avatar) || text(from.avatar) || null;
  const guildName = text(invite.guildName);
  const enter = () => {
    const { guildId, guildIcon, code } = invite;
    void store.enterVoiceInvite({ channelId, channelName: text(invite.channelName), guildId, guildName, guildIcon, code });
  };
  return (
    <aside className="voice-invite-banner" aria-label={`${name} приглашает в голосовой канал`}>
      <Avatar name={name} seed={text(from.id)} src={avatar} size={44} />
      <div className="voice-invite-text">
        <strong>{name}</strong> <span>приглашает в голосовой канал</span>
        <div className="voice-invite-place">
          <Avatar name={guildName} seed={text(invite.guildId)} src={text(invite.guildIcon) || null} size={22} />
          <span>{guildName}</span>
          <span aria-hidden="true">·</span>
          <span>{text(invite.channelName)}</span>
        </div>
        {inGuild ? null : <p className="voice-invite-note">{`Вы не на сервере «${guildName}» — вход добавит вас на него.`}</p>}
      </div>
      <div className="voice-invite-actions">
        <button type="button" className="voice-invite-later" onClick={() => store.dismissVoiceInvite()}>
          Позже
        </button>
        <button type="button" className="voice-invite-enter" onClick={enter}>
          {inGuild ? 'Зайти' : 'Присоединиться и зайти'}
        </button>
      </div>
      <button type="button" className="icon-btn voice-invite-close" aria-label="Закрыть" data-tip="Закрыть" onClick={() => store.dismissVoiceInvite()}>
        <X size={16} aria-hidden="true" />
      </button>
    </aside>
  );
}
