// The card of an invite a message carries: a group conversation, a server, or a server's voice room.
import { useEffect, useState } from 'react';
import { Avatar } from '../../../kit/Avatar';
import { BadgeRow } from '../../../kit/Badges';
import { openServerCard } from '../../../kit/serverTagCard';
import { склонение, участниковСловами } from '../../../shared/text';
import type { groupInviteSchema, voiceInviteSchema } from '../../../shared/wire/chat';
import { guildBadgeKeys } from '../../../shared/wire/people';
import * as store from '../../../store';
import { safeMediaSource } from '../markdown';
import type { z } from 'zod';
import './cards.css';

type GroupInvite = z.infer<typeof groupInviteSchema>;
type ServerInvite = z.infer<typeof voiceInviteSchema>;

const ASK_AGAIN = 'Срок истёк или приглашение отозвали. Попросите новое.';
const COPY_SHOWN_MS = 2000;
const SHORT_MONTHS = ['янв.', 'февр.', 'мар.', 'апр.', 'мая', 'июн.', 'июл.', 'авг.', 'сент.', 'окт.', 'нояб.', 'дек.'];

/** "Дата основания: " with the short month and the year, or nothing for a date that does not read. */
export function foundedText(iso: string | undefined): string | null {
  const at = iso ? new Date(iso) : null;
  if (!at || Number.isNaN(at.getTime())) return null;
  return `Дата основания: ${SHORT_MONTHS[at.getMonth()]} ${at.getFullYear()}`;
}

export const inviteLink = (code: string): string => new URL(`/invite/${encodeURIComponent(code)}`, location.origin).href;

function GroupCard({ invite }: { invite: GroupInvite }) {
  const inGroup = store.useApp((state) => state.dms.some((dm) => dm.id === invite.groupId));
  const dead = invite.dead === true && !inGroup;
  const name = invite.groupName || 'Групповая переписка';
  const code = invite.code;
  return (
    <div className="invite-card" data-kind="group" data-dead={dead ? '' : undefined}>
      <p className="invite-kicker">Приглашение в группу</p>
      <div className="invite-row">
        <Avatar name={name} seed={invite.groupId} src={safeMediaSource(invite.groupIcon)} size={48} />
        <div className="invite-text">
          <strong>{name}</strong>
          <span>{`${invite.memberCount} ${склонение(invite.memberCount, ['участник', 'участника', 'участников'])}`}</span>
        </div>
        {!dead && code ? (
          <button type="button" className="invite-button" onClick={() => void store.enterGroupInvite(invite.groupId, code)}>
            {inGroup ? 'Открыть' : 'Присоединиться'}
          </button>
        ) : null}
      </div>
      <p className="invite-foot">{dead ? 'Ссылка больше не работает' : inGroup ? 'Вы уже здесь' : 'Ссылка живёт 48 часов'}</p>
      {dead ? <p className="invite-hint">{ASK_AGAIN}</p> : null}
    </div>
  );
}

function CopyInvite({ code }: { code: string }) {
  const [copied, setCopied] = useState<'Скопировано' | 'Не скопировалось' | null>(null);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(null), COPY_SHOWN_MS);
    return () => clearTimeout(timer);
  }, [copied]);
  const copy = () =>
    navigator.clipboard
      .writeText(inviteLink(code))
      .then(() => setCopied('Скопировано'))
      .catch(() => setCopied('Не скопировалось'));
  return (
    <button type="button" className="invite-button" onClick={() => void copy()}>
      {copied ?? 'Скопировать приглашение'}
    </button>
  );
}

function ServerCard({ invite }: { invite: ServerInvite }) {
  const member = store.useApp((state) => state.guilds.some((guild) => guild.id === invite.guildId));
  const viewing = store.useApp((state) => state.currentGuildId === invite.guildId);
  const known = store.useApp((state) => state.guilds.find((guild) => guild.id === invite.guildId)?.badge ?? null);
  const badges = guildBadgeKeys(invite.guildBadge ?? known);
  const dead = invite.dead === true && !member;
  const banner = safeMediaSource(invite.guildBanner);
  const founded = foundedText(invite.guildCreatedAt);
  return (
    <div className="invite-card" data-kind="server" data-dead={dead ? '' : undefined}>
      {banner || invite.guildBannerColor ? (
        <div className="invite-banner" style={{ background: /^#[0-9a-f]{3,8}$/i.test(invite.guildBannerColor ?? '') ? (invite.guildBannerColor as string) : undefined }}>
          {banner ? <img src={banner} alt="" loading="lazy" /> : null}
        </div>
      ) : null}
      <div className="invite-row">
        <Avatar name={invite.guildName} seed={invite.guildId} src={safeMediaSource(invite.guildIcon)} size={56} />
        <div className="invite-text">
          <span className="invite-title">
            <button type="button" className="invite-name" aria-label={`Профиль сервера ${invite.guildName}`} onClick={() => openServerCard(invite.guildId)}>
              {invite.guildName}
            </button>
            <BadgeRow keys={badges} />
          </span>
          <span>
            {invite.online !== undefined ? <span className="invite-online">{`${invite.online} в сети`}</span> : null}
            {invite.memberCount !== undefined ? <span>{участниковСловами(invite.memberCount)}</span> : null}
          </span>
          {founded ? <span className="invite-founded">{founded}</span> : null}
        </div>
      </div>
      {dead ? (
        <p className="invite-hint">Ссылка больше не работает: срок истёк или приглашение отозвали. Попросите новое.</p>
      ) : viewing && invite.code ? (
        <CopyInvite code={invite.code} />
      ) : (
        <button type="button" className="invite-button" onClick={() => void store.enterVoiceInvite(invite)}>
          {member ? 'Перейти на сервер' : 'Присоединиться'}
        </button>
      )}
    </div>
  );
}

function VoiceRoomCard({ invite }: { invite: ServerInvite }) {
  const member = store.useApp((state) => state.guilds.some((guild) => guild.id === invite.guildId));
  const present = store.useApp((state) => (invite.channelId ? (state.voiceStates[invite.channelId]?.length ?? 0) : 0));
  const dead = invite.dead === true;
  return (
    <div className="invite-card" data-kind="voice" data-dead={dead ? '' : undefined}>
      <p className="invite-kicker">Приглашение в канал</p>
      <div className="invite-row">
        <Avatar name={invite.guildName} seed={invite.guildId} src={safeMediaSource(invite.guildIcon)} size={48} />
        <div className="invite-text">
          <span>{invite.guildName}</span>
          <strong>🔊 {invite.channelName ?? ''}</strong>
        </div>
        {dead ? null : (
          <button type="button" className="invite-button" onClick={() => void store.enterVoiceInvite(invite)}>
            {member ? 'Зайти' : 'Присоединиться'}
          </button>
        )}
      </div>
      <p className="invite-foot">{dead ? 'Ссылка больше не работает' : present > 0 ? `${present} в канале` : 'Заходи первым'}</p>
      {dead ? <p className="invite-hint">{ASK_AGAIN}</p> : !member ? <p className="invite-hint">Тебя нет на этом сервере — добавим автоматически.</p> : null}
    </div>
  );
}

export function InviteCard({ invite }: { invite: GroupInvite | ServerInvite }) {
  if ('groupId' in invite) return <GroupCard invite={invite} />;
  return invite.channelId ? <VoiceRoomCard invite={invite} /> : <ServerCard invite={invite} />;
}
