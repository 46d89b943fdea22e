// "Серверы": the search over guilds, deletion behind a typed name, and a guild's card with its
// channels (each deletable the same way), roles and members, each list paged.
import { Trash } from '@phosphor-icons/react';
import { useState } from 'react';
import { Avatar } from '../../../kit/Avatar';
import { Modal } from '../../../kit/Modal';
import { запрос } from '../../../services/api/apiClient';
import { текстНеЗагрузилось } from '../../../services/refusals/refusalTexts';
import { confirmByTyping, consoleDelete, goneText } from '../consoleActions';
import { guildCardSchema, guildListSchema, type CardChannel, type GuildCard, type GuildRow } from '../consoleWire';
import { BadgeRow } from '../../../kit/Badges';
import { maskAny, PERM } from '../../../shared/permissionBits';
import { званияИзПоля } from '../../../shared/wire/people';
import { useCardPages, type CardList } from './useCardPages';
import { SearchedList, useSearchedList, type Found } from '../SearchedList';
import { FigureList } from '../FigureList';
import { PersonRow } from '../PersonRow';
import { CardMissing, CardStale } from '../ListStates';
import { BAD_DATA_TEXT, useConsoleRead, type ConsoleRead } from '../useConsoleRead';
import { dateTimeText } from '../users/userWords';
import { BadgesStrip } from '../users/BadgesStrip';

const SEARCH_DELAY_MS = 260;

async function readGuilds(text: string): Promise<Found<{ строки: GuildRow[]; ещё: boolean }>> {
  const outcome = await запрос(text === '' ? '/api/admin/guilds' : `/api/admin/guilds?${new URLSearchParams({ q: text })}`);
  if (!outcome.ok) return { error: текстНеЗагрузилось(outcome) };
  const parsed = guildListSchema.safeParse(await outcome.json());
  return parsed.success ? { value: parsed.data } : { error: BAD_DATA_TEXT };
}

const deleteGuild = async (guild: { id: string; name: string }): Promise<boolean> =>
  (await confirmByTyping({ title: `Удалить сервер «${guild.name}»?`, message: 'Сервер, все каналы и переписка будут удалены для всех. Необратимо.', confirmLabel: 'Удалить', имя: guild.name, что: 'название сервера' })) &&
  consoleDelete(`/api/admin/guilds/${encodeURIComponent(guild.id)}`, 'Сервер не удалён');

function MoreRows({ kind, pages }: { kind: CardList; pages: ReturnType<typeof useCardPages> }) {
  if (!pages.hasMore(kind)) return null;
  const failed = pages.failed?.kind === kind ? pages.failed.text : null;
  return (
    <div className="admin-more">
      {failed ? <p className="admin-error">Не догрузилось — показанное выше на месте. {failed}</p> : null}
      <button type="button" className="admin-button" disabled={pages.loading !== null} onClick={() => pages.more(kind)}>
        {pages.loading === kind ? 'Загружаю…' : failed ? 'Не догрузилось — ещё раз' : 'Показать ещё'}
      </button>
    </div>
  );
}

function GuildCardView({ id, onDeleted }: { id: string; onDeleted: () => void }) {
  const card = useConsoleRead(`/api/admin/guilds/${encodeURIComponent(id)}`, guildCardSchema, (outcome) => goneText(outcome, 'сервера'));
  const guild = card.data;
  if (!guild) return <CardMissing read={card} />;
  return <GuildCardBody guild={guild} version={card.version} card={card} onDeleted={onDeleted} />;
}

function GuildCardBody({ guild, version, card, onDeleted }: { guild: GuildCard; version: number; card: ConsoleRead<GuildCard>; onDeleted: () => void }) {
  const pages = useCardPages(guild.id, guild, version);
  const channels = pages.rows('channels');
  const roles = pages.rows('roles');
  const members = pages.rows('members');
  const live = new Map(guild.liveVoice.map((room) => [room.channelId, room]));
  const removeChannel = async (channel: CardChannel) => {
    const voice = channel.type === 'voice';
    const sure = await confirmByTyping({
      title: `Удалить канал «${channel.name}»?`,
      message: voice ? 'Все, кто сейчас в этой комнате, будут отключены. Канал и его настройки исчезнут для всех. Необратимо.' : 'Канал и вся переписка в нём исчезнут для всех. Необратимо.',
      confirmLabel: 'Удалить канал',
      имя: channel.name,
      что: 'название канала',
    });
    if (sure && (await consoleDelete(`/api/admin/guilds/${encodeURIComponent(guild.id)}/channels/${encodeURIComponent(channel.id)}`, 'Канал не удалён'))) card.reload();
  };
  const memberCount = guild.memberCount ?? members.length;
  const roleCount = guild.roleCount ?? roles.length;
  return (
    <div className="admin-card-view">
      <CardStale read={card} />
      <header className="admin-person">
        <Avatar name={guild.name} seed={guild.id} src={guild.icon} size={56} />
        <div>
          <h3>
            {guild.name} {guild.badge ? <BadgeRow keys={званияИзПоля(guild.badge)} size={16} /> : null}
          </h3>
          <span className="admin-muted">
            {guild.id} · создан {dateTimeText(guild.createdAt)}
          </span>
        </div>
      </header>
      <FigureList
        rows={
          [
            ['Участников', memberCount],
            ['Каналов', guild.channelCount ?? channels.length],
            ['Голосовых', guild.voiceChannelCount ?? channels.filter((channel) => channel.type === 'voice').length],
            ['Сейчас в голосе', guild.liveVoice.reduce((sum, room) => sum + room.count, 0)],
            ['Владелец', guild.ownerName ?? guild.ownerId ?? '?'],
            ['Приватных каналов', guild.privateChannelCount ?? channels.filter((channel) => channel.private).length],
          ] as [string, string | number][]
        }
      />
      <BadgesStrip holder={{ kind: 'guild', id: guild.id }} badge={guild.badge} badgeUntil={guild.badgeUntil} onChanged={card.reload} />
      <section aria-label="Каналы">
        <h4>Каналы</h4>
        <ul className="admin-rows">
          {channels.map((channel) => {
            const room = live.get(channel.id);
            return (
              <li key={channel.id} className="admin-row">
                <span className="admin-row-main">
                  <strong>
                    {channel.type === 'voice' ? '🔊' : '#'} {channel.name}
                    {channel.private ? <span className="admin-tag">приватный</span> : null}
                    {room ? <span className="admin-tag">в голосе: {room.count}</span> : null}
                    {room && room.sharers > 0 ? <span className="admin-tag">эфир: {room.sharers}</span> : null}
                    {room && room.cams > 0 ? <span className="admin-tag">с камерой: {room.cams}</span> : null}
                  </strong>
                  <span className="admin-muted">{channel.id}</span>
                </span>
                <button type="button" className="icon-button danger" aria-label={`Удалить канал ${channel.name}`} onClick={() => void removeChannel(channel)}>
                  <Trash size={18} />
                </button>
              </li>
            );
          })}
        </ul>
        <MoreRows kind="channels" pages={pages} />
      </section>
      {roles.length > 0 ? (
        <section aria-label="Роли">
          <h4>
            Роли{roleCount > roles.length ? ` — показаны ${roles.length} из ${roleCount}` : ''}
          </h4>
          <ul className="admin-rows">
            {roles.map((role) => (
              <li key={role.id} className="admin-row">
                <span className="admin-role-dot" style={{ background: role.color ?? 'var(--f-soft)' }} aria-hidden="true" />
                <span className="admin-row-main">
                  <strong>
                    {role.name}
                    {maskAny(role.permissions, PERM.ADMIN) ? <span className="admin-tag bad">администратор</span> : null}
                  </strong>
                  <span className="admin-muted">
                    {role.members} чел. · права {role.permissions}
                  </span>
                </span>
              </li>
            ))}
          </ul>
          <MoreRows kind="roles" pages={pages} />
        </section>
      ) : null}
      <section aria-label="Участники">
        <h4>
          Участники{memberCount > members.length ? ` — показаны ${members.length} новейших из ${memberCount}` : ''}
        </h4>
        <ul className="admin-rows">
          {members.map((member) => (
            <PersonRow
              key={member.id}
              id={member.id}
              name={member.name}
              avatar={member.avatar}
              marks={member.id === guild.ownerId ? <span className="admin-tag">владелец</span> : member.role === 'admin' ? <span className="admin-tag">админ сервера</span> : null}
              line={`с ${dateTimeText(member.joinedAt)} · ${member.id}`}
            />
          ))}
        </ul>
        <MoreRows kind="members" pages={pages} />
      </section>
      <button type="button" className="admin-button danger" onClick={() => void deleteGuild(guild).then((done) => done && onDeleted())}>
        Удалить сервер
      </button>
    </div>
  );
}

export function GuildsTab({ onChanged }: { onChanged: () => void }) {
  const list = useSearchedList(SEARCH_DELAY_MS, readGuilds, true);
  const [open, setOpen] = useState<string | null>(null);
  const deleted = () => {
    setOpen(null);
    list.refresh();
    onChanged();
  };
  return (
    <div className="admin-tab">
      <SearchedList list={list} placeholder="Поиск по названию сервера или имени владельца…" skeleton="Загружаем серверы…" failure="Список серверов не загрузился — это не «серверов нет».">
        {(found, text) => (
          <>
            {found.строки.length === 0 ? <p className="admin-muted">{text ? 'Ничего не нашлось.' : 'Серверов пока нет.'}</p> : null}
            {found.ещё ? <p className="admin-muted">Показаны {found.строки.length} новейших — серверов больше. Найдите нужный по имени владельца или названию.</p> : null}
            <ul className="admin-rows">
              {found.строки.map((guild) => (
                <li key={guild.id} className="admin-row">
                  <button type="button" className="admin-row-open" onClick={() => setOpen(guild.id)}>
                    <Avatar name={guild.name} seed={guild.id} src={guild.icon} size={32} />
                    <span className="admin-row-main">
                      <strong>{guild.name}</strong>
                      <span className="admin-muted">
                        {guild.ownerName ?? '?'} · {guild.members} уч. · {guild.channels} кан.
                      </span>
                    </span>
                  </button>
                  <button type="button" className="admin-button danger" onClick={() => void deleteGuild(guild).then((done) => done && deleted())}>
                    Удалить
                  </button>
                </li>
              ))}
            </ul>
          </>
        )}
      </SearchedList>
      {open ? (
        <Modal title="Карточка сервера" wide onClose={() => setOpen(null)}>
          <GuildCardView id={open} onDeleted={deleted} />
        </Modal>
      ) : null}
    </div>
  );
}
