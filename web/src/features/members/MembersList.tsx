// The members of the open server as a virtual list: only the visible window and its overscan are in
// the page, and the next page is asked for near the end.
import { Crown, Timer } from '@phosphor-icons/react';
import { useVirtualizer, type Range } from '@tanstack/react-virtual';
import { rangeKeeping } from '../../kit/keptRange';
import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore, type MouseEvent } from 'react';
import { memberLook } from '../chat';
import { ActivityLine } from '../../kit/ActivityLine';
import { Avatar } from '../../kit/Avatar';
import { BadgeRow } from '../../kit/Badges';
import { nameStyleAttributes } from '../../kit/cosmeticLook';
import { ServerTagMark } from '../../kit/ServerTagMark';
import { isBotUserId } from '../../shared/wire/people';
import { ContextMenu } from '../menus';
import type { MenuItem } from '../menus';
import { useSession } from '../../services/session/useSession';
import * as store from '../../store';
import { memberActivity } from './memberActivity';
import { memberMenuItems } from './memberMenu';
import { memberRows, type MemberRow } from './memberRows';
import { openMemberProfile } from './openMemberProfile';
import './members.css';

const LABEL_HEIGHT = 30;
const MEMBER_HEIGHT = 42;
const EDGE_SPACE = 12;
const OVERSCAN = 8;
const PAGE_AHEAD = 12;

const subscribeVisibility = (changed: () => void) => {
  document.addEventListener('visibilitychange', changed);
  return () => document.removeEventListener('visibilitychange', changed);
};
const pageVisible = () => document.visibilityState !== 'hidden';

/** Rows are rebuilt only while the page is visible; a hidden page keeps what it showed. */
function useRows(): MemberRow[] {
  const guild = store.useApp((state) => state.guild);
  const presence = store.useApp((state) => state.presence);
  const activity = store.useApp((state) => state.activity);
  const friendNicknames = store.useApp((state) => state.friendNicknames);
  const loading = store.useApp((state) => state.membersLoading);
  const failed = store.useApp((state) => state.membersFailed);
  const wsUp = store.useApp((state) => state.wsUp);
  const me = useSession((state) => state.user?.steamId64);
  const visible = useSyncExternalStore(subscribeVisibility, pageVisible);
  const inputs = useMemo(() => ({ guild, presence, activity, friendNicknames, loading, failed, wsUp, me }), [guild, presence, activity, friendNicknames, loading, failed, wsUp, me]);
  const [latched, setLatched] = useState(inputs);
  if (visible && latched !== inputs) setLatched(inputs);
  return useMemo(() => {
    const { guild: shown, presence: online, wsUp: up, me: own } = latched;
    if (!shown) return [];
    return memberRows({
      guild: shown,
      members: shown.members,
      online: (member) => (member.steamId64 === own ? up : (online[member.steamId64] ?? member.online === true)),
      activity: latched.activity as Record<string, never>,
      friendNicknames: latched.friendNicknames,
      loading: latched.loading,
      failed: latched.failed,
    });
  }, [latched]);
}

function MemberButton({ row, onMenu }: { row: Extract<MemberRow, { kind: 'member' }>; onMenu: (event: MouseEvent, row: Extract<MemberRow, { kind: 'member' }>) => void }) {
  const guildId = store.useApp((state) => state.guild?.id ?? null);
  const typing = store.useApp((state) => (state.currentChannelId ? (state.typing[state.currentChannelId] ?? []).some((entry) => entry.id === row.key) : false));
  const timedOut = store.useApp((state) => Date.parse(state.timeouts[row.key] ?? '') > Date.now());
  const ownerId = store.useApp((state) => state.guild?.ownerId);
  const activity = store.useApp((state) => state.activity[row.key]);
  const voiceStates = store.useApp((state) => state.voiceStates);
  const voiceNames = store.useApp((state) => state.voiceNames);
  const { member } = row;
  const look = memberLook(member, { name: row.name, avatar: member.avatar, frame: null, nameStyle: null }, { frame: store.avatarFrames.get(member.steamId64), nameStyle: store.nameStyles.get(member.steamId64) });
  const doing = memberActivity(member.steamId64, { activity, voiceStates, voiceNames });
  const crown = member.role === 'owner' || member.steamId64 === ownerId ? 'Владелец' : member.role === 'admin' ? 'Администратор' : null;
  return (
    <button
      type="button"
      className={`member${row.status === 'offline' ? ' offline' : ''}`}
      data-row-key={row.key}
      onClick={(event) => openMemberProfile(event, member, guildId)}
      onContextMenu={(event) => onMenu(event, row)}
    >
      <Avatar name={row.name} seed={member.steamId64} src={look.avatar} size={30} presence={row.status} печатает={typing} рамка={look.frame} />
      <span className="member-text">
        <span className="member-head">
          <span className="member-name" style={row.colour ? { color: row.colour } : undefined} {...(row.colour ? {} : nameStyleAttributes(look.nameStyle))}>
            {row.name}
            {typing ? <span className="sr-only">, печатает…</span> : null}
          </span>
          <BadgeRow keys={look.badges} size={14} />
          {look.tag ? <ServerTagMark tag={look.tag} inControl /> : null}
          {isBotUserId(member.steamId64) ? <span className="member-bot-tag">БОТ</span> : null}
        </span>
        {doing.activities.length > 0 || doing.custom ? <ActivityLine activities={doing.activities} custom={doing.custom} /> : null}
      </span>
      {timedOut ? <Timer className="member-mark" size={14} aria-label="В тайм-ауте" /> : null}
      {crown ? <Crown className="member-mark crown" size={14} weight="fill" aria-label={crown} data-admin={member.role === 'admin' ? '' : undefined} /> : null}
    </button>
  );
}

export function MembersList() {
  const rows = useRows();
  const guildId = store.useApp((state) => state.guild?.id ?? null);
  const more = store.useApp((state) => (state.guild ? !state.membersDone && state.guild.members.length < (state.guild.memberCount ?? 0) : false));
  const loading = store.useApp((state) => state.membersLoading);
  const me = useSession((state) => state.user?.steamId64 ?? '');
  const scroller = useRef<HTMLDivElement>(null);
  const [focusKey, setFocusKey] = useState<string | null>(null);
  const [menu, setMenu] = useState<{ x: number; y: number; items: MenuItem[]; header: string } | null>(null);
  const focusIndex = focusKey === null ? -1 : rows.findIndex((row) => row.key === focusKey);
  // eslint-disable-next-line react-hooks/incompatible-library -- the component is left unmemoized; the virtualizer re-renders it itself
  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scroller.current,
    estimateSize: (index) => (rows[index].kind === 'label' ? LABEL_HEIGHT : MEMBER_HEIGHT),
    getItemKey: (index) => rows[index].key,
    overscan: OVERSCAN,
    paddingStart: EDGE_SPACE,
    paddingEnd: EDGE_SPACE,
    // The focused row stays in the page even when scrolled away, so focus is never lost.
    rangeExtractor: useCallback(
      (range: Range) => rangeKeeping(range, [focusIndex]),
      [focusIndex],
    ),
  });
  const items = virtualizer.getVirtualItems();
  const lastIndex = items.at(-1)?.index ?? -1;
  useEffect(() => {
    if (guildId === null || !more || loading || document.visibilityState === 'hidden') return;
    if (lastIndex >= rows.length - 1 - PAGE_AHEAD) void store.loadMoreMembers(guildId);
  }, [guildId, more, loading, lastIndex, rows.length]);
  const onMenu = useCallback(
    (event: MouseEvent, row: Extract<MemberRow, { kind: 'member' }>) => {
      event.preventDefault();
      event.stopPropagation();
      setMenu({ x: event.clientX, y: event.clientY, items: memberMenuItems(row.member, row.name, me), header: row.member.nickname ?? row.member.name });
    },
    [me],
  );
  return (
    <div
      ref={scroller}
      className="members-list"
      role="list"
      aria-label="Список участников"
      data-rendered={items.length}
      onFocus={(event) => setFocusKey((event.target as HTMLElement).closest<HTMLElement>('[data-row-key]')?.dataset.rowKey ?? null)}
    >
      <div className="members-space" style={{ height: virtualizer.getTotalSize() }}>
        {items.map((item) => {
          const row = rows[item.index];
          return (
            <div key={item.key} role="listitem" className="members-slot" data-index={item.index} ref={virtualizer.measureElement} style={{ transform: `translateY(${item.start}px)` }}>
              {row.kind === 'label' ? (
                <h3 className="members-label" style={row.colour ? { color: row.colour } : undefined}>
                  {row.text}
                </h3>
              ) : (
                <MemberButton row={row} onMenu={onMenu} />
              )}
            </div>
          );
        })}
      </div>
      {menu ? <ContextMenu x={menu.x} y={menu.y} items={menu.items} header={menu.header} ariaLabel={menu.header} onClose={() => setMenu(null)} /> : null}
    </div>
  );
}
