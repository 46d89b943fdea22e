// The members who wear a role: from the loaded members when the server is loaded whole, else page by
// page from the service, 50 at a time.
import { useVirtualizer } from '@tanstack/react-virtual';
import { useEffect, useRef, useState, type UIEvent } from 'react';
import { Avatar } from '../../../kit/Avatar';
import { effectiveStatus, type PresenceStatus } from '../../../kit/presence';
import { Modal } from '../../../kit/Modal';
import { запрос } from '../../../services/api/apiClient';
import { текстНеЗагрузилось } from '../../../services/refusals/refusalTexts';
import { useSession } from '../../../services/session/useSession';
import { сравнитьИменаМягко } from '../../../shared/text';
import { openProfile, useApp } from '../../../store';
import { backoff, membersWord, readRoleMemberPage, type Cursor } from './roleMembers';

const ROW = 40;
const VIRTUAL_FROM = 60;
const PRESENCE_RANK: Record<PresenceStatus, number> = { online: 0, dnd: 1, idle: 2, offline: 3 };

interface Row {
  steamId64: string;
  name: string;
  avatar: string | null;
  nickname: string | null;
}

export function RoleMembersModal({ guildId, roleId, onClose }: { guildId: string; roleId: string; onClose: () => void }) {
  const me = useSession((state) => state.user?.steamId64 ?? null);
  const guild = useApp((state) => (state.guild?.id === guildId ? state.guild : null));
  const role = guild?.roles?.find((item) => item.id === roleId) ?? null;
  const [startedBy] = useState(me);
  const local = !!guild && (guild.memberCount ?? guild.members.length) <= guild.members.length;
  const presence = useApp((state) => state.presence);
  const activity = useApp((state) => state.activity);
  const [paged, setPaged] = useState<{ rows: Row[]; next: Cursor; total: number | null; error: string | null; loading: boolean; started: boolean }>({ rows: [], next: null, total: null, error: null, loading: false, started: false });
  const [filter, setFilter] = useState('');
  const gate = useRef(backoff());
  const scroller = useRef<HTMLDivElement>(null);

  // A scroll that comes too early waits for the next one; a press is told how long to wait.
  const page = async (cursor: Cursor, scrolled = false) => {
    if (!gate.current.можно() && scrolled) return;
    if (!gate.current.можно()) return setPaged((now) => ({ ...now, error: `Повторить загрузку можно через ${Math.max(1, Math.ceil(gate.current.ждать() / 1000))} с.` }));
    gate.current.спросили();
    setPaged((now) => ({ ...now, loading: true, error: null }));
    const query = cursor ? `?afterName=${encodeURIComponent(cursor.name)}&afterId=${encodeURIComponent(cursor.userId)}` : '';
    const outcome = await запрос(`/api/guilds/${encodeURIComponent(guildId)}/roles/${encodeURIComponent(roleId)}/members${query}`, { cache: 'no-store' });
    const read = outcome.ok ? readRoleMemberPage(await outcome.json(), cursor) : null;
    if (!read) {
      gate.current.отказ();
      const drop = [401, 403, 404].includes(outcome.status);
      return setPaged((now) => ({ ...now, loading: false, started: true, rows: drop ? [] : now.rows, error: `Список не загрузился. ${текстНеЗагрузилось(outcome)}` }));
    }
    gate.current.удача();
    setPaged((now) => {
      const known = new Set(now.rows.map((row) => row.steamId64));
      const fresh = read.members.filter((member) => !known.has(member.steamId64));
      if (fresh.length === 0 && read.next) return { ...now, loading: false, error: 'Список не обновился. Повторите загрузку.' };
      return { rows: [...now.rows, ...fresh], next: read.next, total: read.total ?? now.total, error: null, loading: false, started: true };
    });
  };

  useEffect(() => {
    if (!local) void page(null);
    // The first page is read once the list is known to be remote.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [local]);

  const gone = me !== startedBy || !guild || !role;
  const rank = (id: string) => PRESENCE_RANK[effectiveStatus(presence[id] === true, activity[id])];
  const rows: Row[] = local
    ? (guild?.members ?? [])
        .filter((member) => (member.roleIds ?? []).includes(roleId))
        .map((member) => ({ steamId64: member.steamId64, name: member.name, avatar: member.avatar ?? null, nickname: member.nickname ?? null }))
        .sort((a, b) => rank(a.steamId64) - rank(b.steamId64) || сравнитьИменаМягко(a.nickname || a.name, b.nickname || b.name))
    : paged.rows;
  const needle = filter.trim().toLocaleLowerCase('ru-RU');
  const shown = needle ? rows.filter((row) => (row.nickname || row.name).toLocaleLowerCase('ru-RU').includes(needle)) : rows;
  const virtual = shown.length > VIRTUAL_FROM;
  // eslint-disable-next-line react-hooks/incompatible-library -- the component is left unmemoized; the virtualizer re-renders it itself
  const virtualizer = useVirtualizer({ count: virtual ? shown.length : 0, getScrollElement: () => scroller.current, estimateSize: () => ROW, overscan: 6 });
  // The next page comes once the list is within four rows of its end.
  const onScroll = (event: UIEvent<HTMLDivElement>) => {
    const box = event.currentTarget;
    if (!local && paged.next && !paged.loading && !paged.error && box.scrollHeight - box.scrollTop - box.clientHeight < ROW * 4) void page(paged.next, true);
  };
  const rowOf = (row: Row) => (
    <button type="button" className="roles-name" onClick={() => openProfile({ steamId64: row.steamId64, name: row.name, avatar: row.avatar })}>
      <Avatar name={row.nickname || row.name} seed={row.steamId64} src={row.avatar} size={24} /> {row.nickname || row.name}
    </button>
  );
  const count = local ? membersWord(rows.length) : !paged.started ? 'Считаем…' : paged.total === null ? '—' : membersWord(paged.total);

  return (
    <Modal title="Участники роли" onClose={onClose}>
      {gone ? (
        <p className="gs-alert">Список больше недоступен. Откройте роль заново.</p>
      ) : (
        <div className="role-members">
          <p className="set-hint" aria-label={count === '—' ? 'число участников неизвестно' : undefined}>
            {role?.name} · {count}
          </p>
          {local && rows.length >= 12 ? (
            <label className="gs-field">
              <span className="sr-only">Найти участника</span>
              <input type="search" placeholder="Найти участника" value={filter} onChange={(event) => setFilter(event.target.value)} />
            </label>
          ) : null}
          {paged.error && !local ? <p className="gs-alert">{paged.error}</p> : null}
          {shown.length === 0 && (local || paged.started) && !paged.error ? <p className="set-hint">{needle ? 'Никого с таким именем' : 'Роль пока никому не выдана'}</p> : null}
          <div ref={scroller} className="role-members-list" onScroll={onScroll}>
            {virtual ? (
              <ul className="roles-list" style={{ height: virtualizer.getTotalSize(), position: 'relative' }}>
                {virtualizer.getVirtualItems().map((item) => (
                  <li key={shown[item.index].steamId64} className="roles-row" style={{ position: 'absolute', top: 0, left: 0, right: 0, height: ROW, transform: `translateY(${item.start}px)` }}>
                    {rowOf(shown[item.index])}
                  </li>
                ))}
              </ul>
            ) : (
              <ul className="roles-list">
                {shown.map((row) => (
                  <li key={row.steamId64} className="roles-row">
                    {rowOf(row)}
                  </li>
                ))}
              </ul>
            )}
          </div>
          {!local && (paged.next || paged.error) ? (
            <button type="button" className="gs-button" disabled={paged.loading} onClick={() => void page(paged.next)}>
              {paged.loading ? 'Загружаем…' : paged.error ? 'Ещё раз' : 'Показать ещё'}
            </button>
          ) : null}
        </div>
      )}
    </Modal>
  );
}
