// "Пользователи": the search, the filters over the loaded rows, quick actions on other people's
// rows, and the card of one person.
import { Prohibit, ShieldCheck, ShieldSlash, SignOut } from '@phosphor-icons/react';
import { useState } from 'react';
import { Avatar } from '../../../kit/Avatar';
import { ConfirmDialog } from '../../../kit/confirm';
import { Modal } from '../../../kit/Modal';
import { запрос, type RequestOutcome } from '../../../services/api/apiClient';
import { текстНеЗагрузилось } from '../../../services/refusals/refusalTexts';
import { useSession } from '../../../services/session/useSession';
import { consoleToast } from '../consoleActions';
import { userPageSchema, type UserRow } from '../consoleWire';
import { PersonTags } from '../PersonTags';
import { SearchedList, useSearchedList, type Found } from '../SearchedList';
import { BAD_DATA_TEXT } from '../useConsoleRead';
import { UserCard } from './UserCard';

const SEARCH_DELAY_MS = 200;

const FILTERS: { label: string; test: (row: UserRow) => boolean }[] = [
  { label: 'Все', test: () => true },
  { label: 'В сети', test: (row) => row.online },
  { label: 'В приложении', test: (row) => row.clients.app > 0 },
  { label: 'На сайте', test: (row) => row.clients.web > 0 },
  { label: 'Админы', test: (row) => row.isAdmin },
  { label: 'Забанены', test: (row) => row.banned },
];

type Page = { rows: UserRow[]; cursor: { createdAt: string; steamId64: string } | null; more: boolean };
async function readPage(text: string, cursor: Page['cursor']): Promise<Found<Page>> {
  const query = new URLSearchParams({ q: text });
  if (cursor) {
    query.set('beforeAt', cursor.createdAt);
    query.set('beforeId', cursor.steamId64);
  }
  const outcome: RequestOutcome = await запрос(`/api/admin/users?${query}`);
  if (!outcome.ok) return { error: текстНеЗагрузилось(outcome) };
  const parsed = userPageSchema.safeParse(await outcome.json());
  return parsed.success ? { value: { rows: parsed.data.строки, cursor: parsed.data.курсор, more: parsed.data.ещё } } : { error: BAD_DATA_TEXT };
}

async function quick(row: UserRow, action: string, body: Record<string, unknown>, done: () => void): Promise<void> {
  if (action === 'ban' && body.banned === true) {
    const yes = await ConfirmDialog({ title: `Забанить ${row.name}?`, message: 'Человека отключат, и войти не выйдет, пока вы не снимете бан.', confirmLabel: 'Забанить', danger: true });
    if (!yes) return;
  }
  const outcome = await запрос(`/api/admin/users/${encodeURIComponent(row.steamId64)}/${action}`, { method: 'POST', body: JSON.stringify(body) }, { retry: false });
  if (!outcome.ok) return consoleToast(`quick-${Date.now()}`, 'Админка', 'Действие не выполнено — нет прав или связь оборвалась.');
  done();
}

function Row({ row, own, onOpen, onChanged }: { row: UserRow; own: boolean; onOpen: () => void; onChanged: () => void }) {
  return (
    <li className="admin-row">
      <button type="button" className="admin-row-open" onClick={onOpen}>
        <Avatar name={row.name} seed={row.steamId64} src={row.avatar} size={32} presence={row.online ? 'online' : undefined} />
        <span className="admin-row-main">
          <strong>
            {row.name}
            <PersonTags isAdmin={row.isAdmin} banned={row.banned} clients={row.clients} />
          </strong>
          <span className="admin-muted">
            {row.steamId64} · {row.guilds} серв.{row.voiceChannels > 0 ? ' · в голосе' : ''}
          </span>
        </span>
      </button>
      {own || row.protected ? null : (
        <span className="admin-row-actions">
          <button type="button" className="icon-button" aria-label={row.isAdmin ? 'Снять админа' : 'Сделать админом'} title={row.isAdmin ? 'Снять админа' : 'Сделать админом'} onClick={() => void quick(row, 'admin', { admin: !row.isAdmin }, onChanged)}>
            {row.isAdmin ? <ShieldSlash size={18} /> : <ShieldCheck size={18} />}
          </button>
          <button type="button" className="icon-button" aria-label="Отключить сессии" title="Отключить сессии" onClick={() => void quick(row, 'disconnect', {}, onChanged)}>
            <SignOut size={18} />
          </button>
          <button type="button" className="icon-button danger" aria-label={row.banned ? 'Разбан' : 'Бан'} title={row.banned ? 'Разбан' : 'Бан'} onClick={() => void quick(row, 'ban', { banned: !row.banned }, onChanged)}>
            <Prohibit size={18} />
          </button>
        </span>
      )}
    </li>
  );
}

export function UsersTab({ onChanged, onOpenStanding }: { onChanged: () => void; onOpenStanding: (id: string) => void }) {
  const me = useSession((state) => state.user?.steamId64 ?? null);
  const list = useSearchedList(SEARCH_DELAY_MS, (text) => readPage(text, null));
  const { shown, setShown } = list;
  const [filter, setFilter] = useState(0);
  const [open, setOpen] = useState<UserRow | null>(null);
  const [more, setMore] = useState<'idle' | 'loading' | 'failed'>('idle');

  const loadMore = async () => {
    if (!shown || more === 'loading') return;
    setMore('loading');
    const answer = await readPage(shown.text, shown.value.cursor);
    if ('error' in answer) return setMore('failed');
    setMore('idle');
    setShown((current) => {
      if (!current || current.text !== shown.text) return current;
      const known = new Set(current.value.rows.map((row) => row.steamId64));
      return { text: current.text, value: { ...answer.value, rows: [...current.value.rows, ...answer.value.rows.filter((row) => !known.has(row.steamId64))] } };
    });
  };
  const changed = () => {
    list.refresh();
    onChanged();
  };

  const rows = shown?.value.rows ?? [];
  const visible = rows.filter(FILTERS[filter].test);
  const filters = (
    <div className="admin-chips" role="group" aria-label="Фильтр">
      {FILTERS.map((item, index) => (
        <button key={item.label} type="button" className="admin-chip" aria-pressed={index === filter} onClick={() => setFilter(index)}>
          {item.label} <span className="admin-muted">{shown ? rows.filter(item.test).length : '…'}</span>
        </button>
      ))}
    </div>
  );
  return (
    <div className="admin-tab">
      <SearchedList list={list} placeholder="Поиск по имени или SteamID…" skeleton="Загружаем людей…" failure="Список людей не загрузился — это не «никого нет»." filters={filters}>
        {(page) => (
          <>
            {visible.length === 0 ? <p className="admin-muted">Никого не найдено.</p> : null}
            <ul className="admin-rows">
              {visible.map((row) => (
                <Row key={row.steamId64} row={row} own={row.steamId64 === me} onOpen={() => setOpen(row)} onChanged={changed} />
              ))}
            </ul>
            {page.more ? (
              <button type="button" className="admin-button" disabled={more === 'loading'} onClick={() => void loadMore()}>
                {more === 'failed' ? 'Не догрузилось — ещё раз' : more === 'loading' ? 'Загрузка…' : 'Показать ещё'}
              </button>
            ) : null}
          </>
        )}
      </SearchedList>
      {open ? (
        <Modal title="Карточка пользователя" wide onClose={() => setOpen(null)}>
          <UserCard
            id={open.steamId64}
            onChanged={changed}
            onClose={() => setOpen(null)}
            onOpenStanding={() => {
              setOpen(null);
              onOpenStanding(open.steamId64);
            }}
          />
        </Modal>
      ) : null}
    </div>
  );
}
