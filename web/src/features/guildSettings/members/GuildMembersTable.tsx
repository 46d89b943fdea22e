// The "Участники" page of a server's settings: every member read page by page, filtered and sorted,
// with role chips a manager toggles within their rank and the member menu on each row.
import { useVirtualizer } from '@tanstack/react-virtual';
import { useEffect, useMemo, useRef, useState, type MouseEvent } from 'react';
import { useStore } from 'zustand';
import { Avatar } from '../../../kit/Avatar';
import { useNarrow } from '../../../kit/narrow';
import { запрос } from '../../../services/api/apiClient';
import { captureSessionOwner, useSession } from '../../../services/session/useSession';
import * as store from '../../../store';
import type { CustomRole } from '../../../shared/wire/guilds';
import type { Member } from '../../../shared/wire/people';
import { ContextMenu, type MenuItem } from '../../menus';
import { memberMenuItems } from '../../members';
import { ownPermissions, ownRank, rankOf } from '../../../shared/rank';
import { grantableFor } from './grantable';
import { createMembersTable } from './membersTable';
import { chooseSort, countText, FIRST_SORT, shownName, tableView, type SortKey, type TableMember, type TableSort } from './membersTablePage';
import { createRoleToggles } from './roleToggles';
import './membersTable.css';

const VIRTUAL_FROM = 60;
const ROW = 51;
const PLACEHOLDERS = 8;
const short = new Intl.DateTimeFormat('ru-RU', { day: '2-digit', month: '2-digit', year: 'numeric' });
const long = new Intl.DateTimeFormat('ru-RU', { day: 'numeric', month: 'long', year: 'numeric' });

function pathOf(guildId: string, query: string, cursor: string | null): string {
  const params = new URLSearchParams();
  if (cursor) params.set('cursor', cursor);
  if (query) params.set('q', query);
  const tail = params.toString();
  return `/api/guilds/${encodeURIComponent(guildId)}/members-table${tail ? `?${tail}` : ''}`;
}

function DateCell({ value }: { value: string | undefined }) {
  const date = value ? new Date(value) : null;
  if (!date || Number.isNaN(date.getTime())) return <span className="mt-cell mt-date">—</span>;
  return (
    <time className="mt-cell mt-date" dateTime={value} title={long.format(date)}>
      {short.format(date)}
    </time>
  );
}

interface RowProps {
  row: TableMember;
  roles: readonly CustomRole[];
  grantable: readonly CustomRole[];
  narrow: boolean;
  onToggle: (roleId: string, held: boolean) => void;
  onMenu: (event: MouseEvent<HTMLElement>) => void;
  onProfile: (event: MouseEvent<HTMLElement>) => void;
}

function RoleChips({ row, roles, grantable, narrow, onToggle }: Pick<RowProps, 'row' | 'roles' | 'grantable' | 'narrow' | 'onToggle'>) {
  const held = new Set(row.roleIds);
  const offered = new Set(grantable.map((role) => role.id));
  const chips = roles.filter((role) => held.has(role.id) || offered.has(role.id));
  if (chips.length === 0) return <span className="mt-cell mt-roles">—</span>;
  const shown = narrow ? chips.filter((role) => held.has(role.id)).slice(0, 1) : chips;
  return (
    <span className="mt-cell mt-roles">
      {shown.map((role) => (
        <button
          key={role.id}
          type="button"
          className="mt-chip"
          aria-pressed={held.has(role.id)}
          disabled={!offered.has(role.id)}
          style={role.color ? { ['--chip' as string]: role.color } : undefined}
          onClick={() => onToggle(role.id, held.has(role.id))}
        >
          {role.name}
        </button>
      ))}
      {narrow && chips.length > shown.length ? <span className="mt-more">+{chips.length - shown.length}</span> : null}
    </span>
  );
}

function MemberRow(props: RowProps) {
  const { row, onMenu, onProfile } = props;
  const name = shownName(row);
  return (
    <div className="mt-row" role="row" onContextMenu={onMenu}>
      <span className="mt-cell mt-person" role="cell">
        <Avatar name={name} seed={row.steamId64} src={row.avatar ?? null} size={32} рамка={row.frame ?? null} />
        <span className="mt-names">
          <button type="button" className="mt-name" onClick={onProfile}>
            {name}
          </button>
          {name !== row.name ? <span className="mt-account">{row.name}</span> : null}
        </span>
        {row.role === 'owner' ? <span className="mt-mark">Владелец сервера</span> : row.role === 'admin' ? <span className="mt-mark">Администратор</span> : null}
      </span>
      <DateCell value={row.joinedAt} />
      <DateCell value={row.createdAt} />
      <RoleChips {...props} />
      <button type="button" className="mt-menu" aria-label={`Ещё — ${name}`} onClick={onMenu}>
        ⋯
      </button>
    </div>
  );
}

const asMember = (row: TableMember): Member => ({ ...row, avatar: row.avatar ?? null, nickname: row.nickname ?? null }) as Member;

function useTable(guildId: string) {
  const table = useMemo(() => createMembersTable({ isCurrent: captureSessionOwner(), read: (query, cursor) => запрос(pathOf(guildId, query, cursor)) }), [guildId]);
  const toggles = useMemo(() => {
    const isCurrent = captureSessionOwner();
    return createRoleToggles({
      isCurrent,
      send: async (memberId, roleId, on) => {
        const before = table.reads();
        const done = (await store.setMemberCustomRole(guildId, memberId, roleId, on)).ok;
        if (done) table.changed(before);
        return done;
      },
      show: (memberId, roleId, on) =>
        table.setRow(memberId, (row) => ({ ...row, roleIds: on ? [...new Set([...row.roleIds, roleId])] : row.roleIds.filter((id) => id !== roleId) })),
      confirmed: () => {},
    });
  }, [guildId, table]);
  useEffect(() => {
    table.start();
    return () => {
      table.stop();
      toggles.clear();
    };
  }, [table, toggles]);
  return { table, toggles };
}

const COLUMNS: [SortKey | null, string][] = [['name', 'Имя'], ['joined', 'Участник с'], ['created', 'В QUORIN с'], [null, 'Роли']];

export function GuildMembersTable({ guildId }: { guildId: string }) {
  const me = useSession((session) => session.user?.steamId64 ?? '');
  const guild = store.useApp((state) => (state.guild?.id === guildId ? state.guild : null));
  const { table, toggles } = useTable(guildId);
  const state = useStore(table.store);
  const narrow = useNarrow();
  const [filter, setFilter] = useState('');
  const [sort, setSort] = useState<TableSort>(FIRST_SORT);
  const [menu, setMenu] = useState<{ x: number; y: number; items: MenuItem[]; header: string } | null>(null);
  const scroller = useRef<HTMLDivElement>(null);
  const roles = useMemo(() => [...(guild?.roles ?? [])].sort((a, b) => b.position - a.position), [guild?.roles]);
  const rows = useMemo(() => tableView(state.rows, filter, state.query, sort), [state.rows, filter, state.query, sort]);
  const virtual = rows.length > VIRTUAL_FROM;
  // eslint-disable-next-line react-hooks/incompatible-library -- the component is left unmemoized; the virtualizer re-renders it itself
  const virtualizer = useVirtualizer({ count: virtual ? rows.length : 0, getScrollElement: () => scroller.current, estimateSize: () => ROW, overscan: 8 });

  const manager = guild ? { id: me, rank: ownRank(guild, me), permissions: ownPermissions(guild, me) } : null;
  const grantable = (row: TableMember) => (manager && guild ? grantableFor(manager, { id: row.steamId64, rank: rankOf(guild, row) }, roles) : []);
  const openMenu = (event: MouseEvent<HTMLElement>, row: TableMember) => {
    event.preventDefault();
    setMenu({ x: event.clientX, y: event.clientY, items: memberMenuItems(asMember(row), shownName(row), me), header: shownName(row) });
  };
  const openProfile = (event: MouseEvent<HTMLElement>, row: TableMember) => {
    const rect = event.currentTarget.getBoundingClientRect();
    store.openProfile({ steamId64: row.steamId64, name: shownName(row), avatar: row.avatar ?? null, guildId }, { x: rect.x, y: rect.y, w: rect.width, h: rect.height });
  };
  const line = (row: TableMember) => (
    <MemberRow
      key={row.steamId64}
      row={row}
      roles={roles}
      grantable={grantable(row)}
      narrow={narrow}
      onToggle={(roleId, held) => toggles.toggle(row.steamId64, roleId, held)}
      onMenu={(event) => openMenu(event, row)}
      onProfile={(event) => openProfile(event, row)}
    />
  );
  const filtered = filter !== '' || state.query !== '';

  return (
    <section className="mt-page" aria-label="Участники">
      <div className="mt-tools">
        <input type="search" className="mt-search" placeholder="Поиск участников" aria-label="Поиск участников" value={state.query} onChange={(event) => table.type(event.target.value)} />
        <select className="mt-filter" aria-label="Показать" value={filter} onChange={(event) => setFilter(event.target.value)}>
          <option value="">Все участники</option>
          <option value="@staff">Владелец и админы</option>
          <option value="@none">Без ролей</option>
          {roles.map((role) => (
            <option key={role.id} value={role.id}>
              {role.name}
            </option>
          ))}
        </select>
        <span className="mt-count">{countText(rows.length, state.known ? state.rows.length : null)}</span>
      </div>
      <div className="mt-table" role="table" aria-label="Участники сервера">
        <div className="mt-row mt-head" role="row">
          {COLUMNS.map(([key, label]) =>
            key ? (
              <button key={label} type="button" role="columnheader" className="mt-cell" aria-sort={sort.key === key ? (sort.up ? 'ascending' : 'descending') : 'none'} onClick={() => setSort(chooseSort(sort, key))}>
                {label}
                {sort.key === key ? (sort.up ? ' ↑' : ' ↓') : ''}
              </button>
            ) : (
              <span key={label} role="columnheader" className="mt-cell">
                {label}
              </span>
            ),
          )}
        </div>
        {state.failure ? (
          <div className="mt-failure" role="alert">
            <p>Список участников не загрузился — это не «никого нет». {state.failure}</p>
            <button type="button" onClick={() => table.retry()}>
              Повторить
            </button>
          </div>
        ) : null}
        <div className="mt-body" ref={scroller}>
          {state.reading === 'first' && !state.known
            ? Array.from({ length: PLACEHOLDERS }, (_, index) => <div key={index} className="mt-row mt-placeholder" aria-hidden="true" />)
            : null}
          {state.known && rows.length === 0 ? <p className="mt-empty">{filtered ? 'Никто не подходит под условия.' : 'На сервере пока никого.'}</p> : null}
          {virtual ? (
            <div style={{ height: virtualizer.getTotalSize(), position: 'relative' }}>
              {virtualizer.getVirtualItems().map((item) => (
                <div key={item.key} style={{ position: 'absolute', top: 0, left: 0, right: 0, height: ROW, transform: `translateY(${item.start}px)` }}>
                  {line(rows[item.index])}
                </div>
              ))}
            </div>
          ) : (
            rows.map(line)
          )}
          {state.more && state.known ? (
            <div className="mt-next">
              <button type="button" disabled={state.reading !== null} onClick={() => table.next()}>
                {state.reading === 'next' ? 'Загружаем…' : state.nextFailure ? 'Не догрузилось — ещё раз' : 'Показать ещё'}
              </button>
              {state.nextFailure ? <p>{state.nextFailure}</p> : null}
            </div>
          ) : null}
        </div>
      </div>
      {menu ? <ContextMenu x={menu.x} y={menu.y} items={menu.items} header={menu.header} ariaLabel={menu.header} onClose={() => setMenu(null)} /> : null}
    </section>
  );
}
