// "Серверы": the search over guilds, deletion behind a typed name, and a guild's card with its
// channels, each deletable the same way.
import { Trash } from '@phosphor-icons/react';
import { useState } from 'react';
import { Avatar } from '../../../kit/Avatar';
import { Modal } from '../../../kit/Modal';
import { запрос } from '../../../services/api/apiClient';
import { текстНеЗагрузилось } from '../../../services/refusals/refusalTexts';
import { confirmByTyping, consoleDelete, goneText } from '../consoleActions';
import { guildCardSchema, guildListSchema, type GuildCard, type GuildRow } from '../consoleWire';
import { SearchedList, useSearchedList, type Found } from '../SearchedList';
import { FigureList } from '../FigureList';
import { PersonRow } from '../PersonRow';
import { CardMissing, CardStale } from '../ListStates';
import { BAD_DATA_TEXT, useConsoleRead } from '../useConsoleRead';
import { dateTimeText } from '../users/userWords';
import { BadgesStrip } from '../users/BadgesStrip';

const SEARCH_DELAY_MS = 260;

async function readGuilds(text: string): Promise<Found<{ guilds: GuildRow[]; more: boolean }>> {
  const outcome = await запрос(text === '' ? '/api/admin/guilds' : `/api/admin/guilds?${new URLSearchParams({ q: text })}`);
  if (!outcome.ok) return { error: текстНеЗагрузилось(outcome) };
  const parsed = guildListSchema.safeParse(await outcome.json());
  return parsed.success ? { value: parsed.data } : { error: BAD_DATA_TEXT };
}

const deleteGuild = async (guild: { id: string; name: string }): Promise<boolean> =>
  (await confirmByTyping({ title: `Удалить сервер «${guild.name}»?`, message: 'Сервер, все каналы и переписка будут удалены для всех. Необратимо.', confirmLabel: 'Удалить', имя: guild.name, что: 'название сервера' })) &&
  consoleDelete(`/api/admin/guilds/${encodeURIComponent(guild.id)}`, 'Сервер не удалён');

function GuildCardView({ id, onDeleted }: { id: string; onDeleted: () => void }) {
  const card = useConsoleRead(`/api/admin/guilds/${encodeURIComponent(id)}`, guildCardSchema, (outcome) => goneText(outcome, 'сервера'));
  const guild = card.data;
  if (!guild) return <CardMissing read={card} />;
  const removeChannel = async (channel: GuildCard['channels'][number]) => {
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
  return (
    <div className="admin-card-view">
      <CardStale read={card} />
      <header className="admin-person">
        <Avatar name={guild.name} seed={guild.id} src={guild.icon} size={56} />
        <div>
          <h3>{guild.name}</h3>
          <span className="admin-muted">
            {guild.id} · создан {dateTimeText(guild.createdAt)}
          </span>
        </div>
      </header>
      <FigureList
        rows={
          [
            ['Участников', guild.memberCount],
            ['Каналов', guild.channels.length],
            ['Голосовых', guild.channels.filter((channel) => channel.type === 'voice').length],
            ['Сейчас в голосе', guild.channels.reduce((sum, channel) => sum + channel.liveVoice, 0)],
            ['Владелец', guild.ownerName ?? guild.ownerId ?? '?'],
            ['Приватных каналов', guild.channels.filter((channel) => channel.private).length],
          ] as [string, string | number][]}
      />
      <BadgesStrip holder={{ kind: 'guild', id: guild.id }} badge={guild.badge} badgeUntil={guild.badgeUntil} onChanged={card.reload} />
      <section aria-label="Каналы">
        <h4>Каналы</h4>
        <ul className="admin-rows">
          {guild.channels.map((channel) => (
            <li key={channel.id} className="admin-row">
              <span className="admin-row-main">
                <strong>
                  {channel.type === 'voice' ? '🔊' : '#'} {channel.name}
                  {channel.private ? <span className="admin-tag">приватный</span> : null}
                  {channel.liveVoice > 0 ? <span className="admin-tag">в голосе: {channel.liveVoice}</span> : null}
                  {channel.sharers > 0 ? <span className="admin-tag">эфир: {channel.sharers}</span> : null}
                  {channel.cams > 0 ? <span className="admin-tag">с камерой: {channel.cams}</span> : null}
                </strong>
                <span className="admin-muted">{channel.id}</span>
              </span>
              <button type="button" className="icon-button danger" aria-label={`Удалить канал ${channel.name}`} onClick={() => void removeChannel(channel)}>
                <Trash size={18} />
              </button>
            </li>
          ))}
        </ul>
      </section>
      <section aria-label="Участники">
        <h4>
          Участники{guild.memberCount > guild.members.length ? ` — показаны ${guild.members.length} новейших из ${guild.memberCount}` : ''}
        </h4>
        <ul className="admin-rows">
          {guild.members.map((member) => (
            <PersonRow
              key={member.steamId64}
              id={member.steamId64}
              name={member.name}
              avatar={member.avatar}
              marks={member.steamId64 === guild.ownerId ? <span className="admin-tag">владелец</span> : member.role === 'admin' ? <span className="admin-tag">админ сервера</span> : null}
              line={`с ${dateTimeText(member.joinedAt)} · ${member.steamId64}`}
            />
          ))}
        </ul>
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
            {found.guilds.length === 0 ? <p className="admin-muted">{text ? 'Ничего не нашлось.' : 'Серверов пока нет.'}</p> : null}
            {found.more ? <p className="admin-muted">Показаны {found.guilds.length} новейших — серверов больше. Найдите нужный по имени владельца или названию.</p> : null}
            <ul className="admin-rows">
              {found.guilds.map((guild) => (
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
