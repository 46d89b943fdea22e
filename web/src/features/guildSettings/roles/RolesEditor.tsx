// The roles page: the server's roles in their order, moved a step at a time (a burst of moves sends
// one order), created and opened one at a time in the role's editor.
import { ArrowDown, ArrowUp, CaretLeft, DotsThree, PencilSimple, Plus, UsersThree } from '@phosphor-icons/react';
import { useCallback, useEffect, useRef, useState, type KeyboardEvent, type MouseEvent } from 'react';
import { запрос } from '../../../services/api/apiClient';
import { captureSessionOwner, useSession } from '../../../services/session/useSession';
import { DEFAULT_PERMISSIONS, какВыдаёт, permNames } from '../../../shared/permissionBits';
import { PERM_GROUPS } from '../../../shared/permissionCatalogue';
import { readRoleList, type CustomRole } from '../../../shared/wire/guilds';
import { createGuildRole, onEvent, useApp, переставитьРоли } from '../../../store';
import { ContextMenu, type MenuItem } from '../../menus';
import { ownPermissions } from '../../../shared/rank';
import { useSearchHit } from '../../settings';
import { movedOrder, NAME_PALETTE } from './roleDraft';
import { RoleMembersModal } from './RoleMembersModal';
import { RolePanel } from './RolePanel';
import './roles.css';

export interface RolesEditorProps {
  guildId: string;
  onGuardChange: (guard: (() => boolean) | null) => void;
  onBlocked: () => void;
  открытьБусты?: () => void;
}

export const ROLES_TEXTS = {
  unconfirmed: 'Результат создания не подтверждён. Обновите список перед новой попыткой.',
  refreshFailed: 'Не удалось обновить список. Создание роли пока недоступно.',
} as const;

const ORDER_DELAY_MS = 450;
/** The search's condition for the places that exist once a role is open. */
export const ROLE_EXISTS = 'на сервере есть хотя бы одна роль';
const NO_ROLES: readonly CustomRole[] = [];
const sameOrder = (a: readonly string[], b: readonly string[]) => a.length === b.length && a.every((id, index) => id === b[index]);

/** The member's wearer counts over the loaded members. */
function useWearers(roles: readonly CustomRole[]) {
  const members = useApp((state) => state.guild?.members);
  const total = useApp((state) => state.guild?.memberCount ?? 0);
  const counts = new Map<string, number>();
  for (const member of members ?? []) for (const id of member.roleIds ?? []) counts.set(id, (counts.get(id) ?? 0) + 1);
  return { count: (id: string) => counts.get(id) ?? 0, partial: total > (members?.length ?? 0), roles };
}

export function RolesEditor({ guildId, onGuardChange, onBlocked, открытьБусты }: RolesEditorProps) {
  const me = useSession((state) => state.user?.steamId64 ?? '');
  const bots = useSession((state) => state.user?.bots === true);
  const guild = useApp((state) => (state.guild?.id === guildId ? state.guild : null));
  const roles = guild?.roles ?? NO_ROLES;
  const grant = guild ? какВыдаёт(ownPermissions(guild, me)) : 0;
  const [optimistic, setOptimistic] = useState<string[] | null>(null);
  const [status, setStatus] = useState('');
  const [search, setSearch] = useState('');
  const [selected, setSelected] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  const [blocked, setBlocked] = useState<string | null>(null);
  const panelGuard = useRef<(() => boolean) | null>(null);
  const [started] = useState(() => ({ owner: captureSessionOwner(), me, guildId }));
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const [menu, setMenu] = useState<{ anchor: { left: number; top: number; width: number; height: number }; label: string; items: MenuItem[] } | null>(null);
  const [wearersOf, setWearersOf] = useState<string | null>(null);
  const wearers = useWearers(roles);
  const storeOrder = roles.map((role) => role.id);
  const shownOrder = optimistic && optimistic.length === storeOrder.length && optimistic.every((id) => storeOrder.includes(id)) ? optimistic : storeOrder;
  const byId = new Map(roles.map((role) => [role.id, role]));
  const current = () => started.owner() && useSession.getState().user?.steamId64 === started.me && useApp.getState().guild?.id === started.guildId;

  // A search hit inside a role's editor opens the first role, unless one is open already.
  const hit = useSearchHit();
  const [hitSeen, setHitSeen] = useState(0);
  if (hit && hit.n !== hitSeen) {
    setHitSeen(hit.n);
    const inEditor = hit.запись.когда === ROLE_EXISTS || hit.запись.вкладка !== undefined;
    if (hit.запись.раздел === 'roles' && inEditor && selected === null && shownOrder[0]) setSelected(shownOrder[0]);
  }

  // The optimistic order goes once the store shows it.
  const storeKey = storeOrder.join('|');
  if (optimistic && sameOrder(optimistic, storeKey.split('|'))) setOptimistic(null);
  useEffect(() => () => void (timer.current && clearTimeout(timer.current)), []);

  const pageGuard = useCallback(() => {
    if (creating || blocked) {
      onBlocked();
      return false;
    }
    return panelGuard.current ? panelGuard.current() : true;
  }, [creating, blocked, onBlocked]);
  useEffect(() => {
    onGuardChange(pageGuard);
    return () => onGuardChange(null);
  }, [onGuardChange, pageGuard]);
  const onPanelGuard = useCallback((guard: (() => boolean) | null) => void (panelGuard.current = guard), []);

  const move = (id: string, step: -1 | 1) => {
    if (!current()) return;
    const next = movedOrder(shownOrder, id, step);
    if (!next) return;
    setOptimistic(next);
    setStatus(`«${byId.get(id)?.name ?? ''}» — ${next.indexOf(id) + 1} из ${next.length}`);
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(() => {
      timer.current = null;
      if (!current()) return setOptimistic(null);
      void переставитьРоли(guildId, next).then((outcome) => {
        if (!outcome.ok) setOptimistic(null);
      });
    }, ORDER_DELAY_MS);
  };

  const choose = (id: string | null) => {
    if (id === selected) return;
    if (panelGuard.current && !panelGuard.current()) return;
    setSelected(id);
  };

  const create = async () => {
    if (creating || blocked || (panelGuard.current && !panelGuard.current())) return;
    setCreating(true);
    try {
      const role = await createGuildRole(guildId, { name: 'Новая роль', color: NAME_PALETTE[1], permissions: 0 });
      if (role && current()) setSelected(role.id);
    } catch {
      setBlocked(ROLES_TEXTS.unconfirmed);
    } finally {
      setCreating(false);
    }
  };

  const refreshList = async () => {
    try {
      const outcome = await запрос(`/api/guilds/${encodeURIComponent(guildId)}/roles`, { cache: 'no-store' });
      const list = outcome.ok ? readRoleList(await outcome.json(), guildId) : null;
      if (!list) return setBlocked(ROLES_TEXTS.refreshFailed);
      onEvent({ t: 'roles:update', d: { guildId, roles: list } });
      setBlocked(null);
    } catch {
      setBlocked(ROLES_TEXTS.refreshFailed);
    }
  };

  const keys = (event: KeyboardEvent, id: string) => {
    if (!event.altKey || (event.key !== 'ArrowUp' && event.key !== 'ArrowDown')) return;
    event.preventDefault();
    move(id, event.key === 'ArrowUp' ? -1 : 1);
  };

  const countText = (id: string) => `${wearers.count(id)}${wearers.partial ? '+' : ''}`;
  const countTip = (id: string) =>
    wearers.partial ? `Носят эту роль: не меньше ${wearers.count(id)} — состав сервера подгружается прокруткой, и счёт идёт по загруженным` : `Носят эту роль: ${wearers.count(id)}`;
  const selectedRole = selected ? byId.get(selected) : undefined;
  const needle = search.trim().toLocaleLowerCase('ru-RU');
  const listed = shownOrder.map((id) => byId.get(id)).filter((role): role is CustomRole => !!role && (!needle || role.name.toLocaleLowerCase('ru-RU').includes(needle)));

  const row = (role: CustomRole, index: number, compact: boolean) => (
    <li key={role.id} className="roles-row" data-selected={role.id === selected || undefined} tabIndex={0} onKeyDown={(event) => keys(event, role.id)}>
      <span className="roles-dot" style={{ background: role.color ?? 'var(--f-soft, #b9afa4)' }} aria-hidden="true" />
      <button type="button" className="roles-name" onClick={() => choose(role.id)}>
        {role.name}
      </button>
      {compact ? null : (
        <span className="roles-count" data-tip={countTip(role.id)}>
          {countText(role.id)}
        </span>
      )}
      <button type="button" className="icon-button" aria-label="Выше" disabled={index === 0} onClick={() => move(role.id, -1)}>
        <ArrowUp size={14} aria-hidden="true" />
      </button>
      <button type="button" className="icon-button" aria-label="Ниже" disabled={index === listed.length - 1} onClick={() => move(role.id, 1)}>
        <ArrowDown size={14} aria-hidden="true" />
      </button>
      {compact ? null : (
        <>
          <button type="button" className="icon-button" aria-label={`Изменить роль «${role.name}»`} onClick={() => choose(role.id)}>
            <PencilSimple size={14} aria-hidden="true" />
          </button>
          <button type="button" className="icon-button" aria-label={`Действия с ролью «${role.name}»`} aria-haspopup="menu" onClick={(event) => openMenu(event, role, index)}>
            <DotsThree size={16} weight="bold" aria-hidden="true" />
          </button>
        </>
      )}
    </li>
  );

  // Made when the menu opens: its items act on the list as it was then.
  const menuItems = (role: CustomRole, index: number): MenuItem[] => [
    { label: 'Поднять роль', icon: <ArrowUp size={16} />, keyshortcuts: 'Alt+ArrowUp', trailing: 'Alt+↑', disabled: index === 0, onClick: () => move(role.id, -1) },
    { label: 'Опустить роль', icon: <ArrowDown size={16} />, keyshortcuts: 'Alt+ArrowDown', trailing: 'Alt+↓', disabled: index === listed.length - 1, onClick: () => move(role.id, 1) },
    { label: 'Изменить роль', icon: <PencilSimple size={16} />, sep: true, onClick: () => choose(role.id) },
    { label: `Кто в роли «${role.name}»`, icon: <UsersThree size={16} />, onClick: () => setWearersOf(role.id) },
  ];
  function openMenu(event: MouseEvent<HTMLElement>, role: CustomRole, index: number) {
    const box = event.currentTarget.getBoundingClientRect();
    setMenu({ anchor: { left: box.left, top: box.top, width: box.width, height: box.height }, label: `Роль «${role.name}»`, items: menuItems(role, index) });
  }

  const createButton = (
    <button type="button" className="gs-button" data-настройка="Создать роль" data-поиск="новая роль, добавить роль, завести роль" disabled={creating || !!blocked} onClick={() => void create()}>
      <Plus size={14} aria-hidden="true" /> {creating ? 'Создаём…' : 'Создание роли'}
    </button>
  );

  return (
    <div className="roles">
      <p className="sr-only" role="status">
        {status}
      </p>
      {blocked ? (
        <div className="gs-alert" role="alert">
          <p>{blocked}</p>
          <button type="button" className="gs-button" onClick={() => void refreshList()}>
            Обновить роли
          </button>
        </div>
      ) : null}
      {menu ? <ContextMenu x={menu.anchor.left} y={menu.anchor.top + menu.anchor.height} якорь={menu.anchor} край="конец" items={menu.items} ariaLabel={menu.label} width={240} onClose={() => setMenu(null)} /> : null}
      {wearersOf ? <RoleMembersModal guildId={guildId} roleId={wearersOf} onClose={() => setWearersOf(null)} /> : null}
      {selectedRole && guild ? (
        <div className="roles-editor" data-поиск-когда={ROLE_EXISTS}>
          <nav className="roles-rail" aria-label="Роли">
            <button type="button" className="gs-button" onClick={() => choose(null)}>
              <CaretLeft size={14} aria-hidden="true" /> Назад
            </button>
            <h3 className="set-h">Роли — {roles.length}</h3>
            <ul className="roles-list">{listed.map((role, index) => row(role, index, true))}</ul>
          </nav>
          <RolePanel
            key={`${me}|${guildId}|${selectedRole.id}`}
            guildId={guildId}
            role={selectedRole}
            grant={grant}
            bots={bots}
            level={guild.level ?? 'без буста'}
            wearersLoaded={wearers.count(selectedRole.id)}
            onGuard={onPanelGuard}
            onClosed={() => {
              panelGuard.current = null;
              setSelected(null);
            }}
            открытьБусты={открытьБусты}
          />
        </div>
      ) : (
        <div className="set-page">
          <details className="roles-defaults">
            <summary>Права по умолчанию</summary>
            <p>@everyone · распространяется на всех участников сервера</p>
            <p className="set-hint">Эти права сейчас общие для всех серверов. Изменять их здесь пока нельзя.</p>
            <p>
              {PERM_GROUPS.flatMap((group) => group.items)
                .filter((item) => permNames(DEFAULT_PERMISSIONS).includes(item.key))
                .map((item) => item.label)
                .join(', ')}
            </p>
            <p className="set-hint">Исключения для отдельных каналов настраиваются в разделе «Права доступа» канала.</p>
          </details>
          <div className="roles-tools">
            <label className="gs-field">
              <span className="sr-only">Поиск роли</span>
              <input type="search" placeholder="Поиск роли" value={search} onChange={(event) => setSearch(event.target.value)} />
            </label>
            {createButton}
          </div>
          <p className="set-hint">Для имени участника используется цвет его высшей роли. Порядок можно менять через меню роли или сочетаниями Alt+↑ и Alt+↓.</p>
          {roles.length === 0 ? (
            <div className="audit-empty">
              <p>
                <strong>Организуйте своих участников</strong>
              </p>
              <p className="set-hint">Используйте роли для создания групп с участниками сервера и настройки их прав.</p>
            </div>
          ) : listed.length === 0 ? (
            <div className="audit-empty">
              <p>
                <strong>Роли не найдены</strong>
              </p>
              <p className="set-hint">Попробуйте другое название.</p>
            </div>
          ) : (
            <ul className="roles-list">{listed.map((role, index) => row(role, index, false))}</ul>
          )}
        </div>
      )}
    </div>
  );
}
