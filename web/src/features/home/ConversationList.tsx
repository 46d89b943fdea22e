// The direct and group conversations of the home sidebar. Above 60 the list is virtual, keeping the
// unread and mentioned rows and the open one with its neighbours in the page for the jump pills.
import { At, BellSlash, PushPin } from '@phosphor-icons/react';
import { useVirtualizer, type Range } from '@tanstack/react-virtual';
import { closeDrawers } from '../../window/drawerState';
import { rangeKeeping } from '../../kit/keptRange';
import { useCallback, useEffect, useState, type MouseEvent, type RefObject } from 'react';
import { Avatar } from '../../kit/Avatar';
import { effectiveStatus } from '../../kit/presence';
import { ROWS_IN_PLACE } from '../../window/JumpPills';
import { ContextMenu } from '../menus';
import type { MenuItem } from '../menus';
import { участниковСловами } from '../../shared/text';
import type { DmSummary } from '../../shared/wire/people';
import { useSession } from '../../services/session/useSession';
import * as store from '../../store';
import { ConversationCallMark } from './ConversationCallMark';
import { conversationMenuItems } from './conversationMenu';
import { conversationName } from '../../shared/conversationName';
import { lastMessageTime, previewLine } from './dmLines';
import { useOffsetInScroll } from './useOffsetInScroll';

const PLAIN_MAX = 60;
const FIRST_HEIGHT = 52;
const ROW_HEIGHT = 54;
const OVERSCAN = 8;

function ConversationRow({ dm, onMenu }: { dm: DmSummary; onMenu: (event: MouseEvent, dm: DmSummary) => void }) {
  const me = useSession((state) => state.user?.steamId64 ?? '');
  const active = store.useApp((state) => state.view === 'dm' && state.currentDmId === dm.id);
  const unread = store.useApp((state) => state.unread[dm.id] ?? 0);
  const mentioned = store.useApp((state) => state.mentioned[dm.id] === true);
  const muted = store.useApp(() => store.isMuted(dm.id));
  const pinned = store.useApp((state) => state.dmPins.includes(dm.id));
  const nicknames = store.useApp((state) => state.friendNicknames);
  const partner = dm.type === 'dm' ? dm.members.find((member) => member.steamId64 !== me) : undefined;
  const ignored = store.useApp((state) => partner !== undefined && state.ignored.some((person) => person.steamId64 === partner.steamId64));
  const status = store.useApp((state) => (partner ? effectiveStatus(state.presence[partner.steamId64] === true, state.activity[partner.steamId64]) : null));
  const typers = store.useApp((state) => state.typing[dm.id]);
  const typing = (typers ?? []).filter((entry) => entry.id !== me);
  const name = conversationName(dm, me, nicknames);
  const time = dm.lastMessage ? lastMessageTime(dm.lastMessage.createdAt) : null;
  const preview = typing.length > 0 ? store.typingText(typing) : previewLine(dm.lastMessage, me, ignored);
  const quiet = muted || ignored;
  const second = preview ?? (dm.type === 'group' && !dm.lastMessage ? участниковСловами(dm.members.length) : null);
  return (
    <button
      type="button"
      className="dm-row"
      data-nav="channel"
      data-active={active ? 'true' : undefined}
      data-muted={quiet ? 'true' : undefined}
      data-ignored={ignored ? 'true' : undefined}
      data-unread={!quiet && (unread > 0 || mentioned) ? 'true' : undefined}
      data-mentioned={!ignored && mentioned ? 'true' : undefined}
      aria-current={active ? 'page' : undefined}
      onClick={() => (store.selectDm(dm.id), closeDrawers())}
      onContextMenu={(event) => onMenu(event, dm)}
    >
      <span className="dm-avatar">
        <Avatar name={name} seed={partner?.steamId64 ?? dm.id} src={dm.icon ?? partner?.avatar} size={second ? 34 : 24} presence={status} печатает={typing.length > 0} />
        {!ignored && mentioned ? (
          <span className="dm-badge mention" data-tip="Вас упомянули">
            <At size={10} weight="bold" aria-label="Вас упомянули" />
          </span>
        ) : !quiet && unread > 0 ? (
          <span className="dm-badge">{unread > 99 ? '99+' : unread}</span>
        ) : null}
      </span>
      <span className="dm-lines">
        <span className="dm-top">
          <span className="dm-name">{name}</span>
          {pinned ? <PushPin size={12} aria-label="Закреплена" /> : null}
          {muted ? <BellSlash size={12} aria-label="Уведомления выключены" /> : null}
          {time ? (
            <time className="dm-time" dateTime={dm.lastMessage?.createdAt} data-tip={time.full}>
              {time.label}
            </time>
          ) : null}
        </span>
        <span className="dm-bottom">
          {second ? <span className="dm-preview">{second}</span> : null}
          <ConversationCallMark conversationId={dm.id} group={dm.type === 'group'} />
        </span>
      </span>
    </button>
  );
}

/** Indexes always in the page: marked rows and the open conversation with its two neighbours. */
function keptIndexes(list: readonly DmSummary[], state: store.AppState): number[] {
  const kept: number[] = [];
  list.forEach((dm, index) => {
    if ((state.unread[dm.id] ?? 0) > 0 || state.mentioned[dm.id]) kept.push(index);
    if (state.currentDmId === dm.id) kept.push(index - 1, index, index + 1);
  });
  return kept.filter((index) => index >= 0 && index < list.length);
}

function VirtualConversations({ list, area, onMenu }: { list: DmSummary[]; area: RefObject<HTMLElement | null>; onMenu: (event: MouseEvent, dm: DmSummary) => void }) {
  const [holder, setHolder] = useState<HTMLDivElement | null>(null);
  const kept = store.useApp((state) => keptIndexes(list, state).join(','));
  const offset = useOffsetInScroll(holder, area);
  // eslint-disable-next-line react-hooks/incompatible-library -- the component is left unmemoized; the virtualizer re-renders it itself
  const virtualizer = useVirtualizer({
    count: list.length,
    getScrollElement: () => area.current,
    estimateSize: (index) => (index === 0 ? FIRST_HEIGHT : ROW_HEIGHT),
    getItemKey: (index) => list[index].id,
    overscan: OVERSCAN,
    scrollMargin: offset,
    rangeExtractor: useCallback(
      (range: Range) => rangeKeeping(range, kept === '' ? [] : kept.split(',').map(Number)),
      [kept],
    ),
  });
  const items = virtualizer.getVirtualItems();
  const rendered = items.length > 0;
  useEffect(() => {
    if (rendered) window.dispatchEvent(new Event(ROWS_IN_PLACE));
  }, [rendered]);
  return (
    <div ref={setHolder} className="dm-virtual" style={{ height: virtualizer.getTotalSize() }}>
      {items.map((item) => (
        <div key={item.key} className="dm-slot" data-index={item.index} ref={virtualizer.measureElement} style={{ transform: `translateY(${item.start - offset}px)` }}>
          <ConversationRow dm={list[item.index]} onMenu={onMenu} />
        </div>
      ))}
    </div>
  );
}

export function ConversationList({ area }: { area: RefObject<HTMLElement | null> }) {
  const dms = store.useApp((state) => state.dms);
  const order = store.useApp((state) => state.dmOrder);
  const pins = store.useApp((state) => state.dmPins);
  const me = useSession((state) => state.user?.steamId64 ?? '');
  const [menu, setMenu] = useState<{ x: number; y: number; items: MenuItem[]; header: string } | null>(null);
  const list = store.sortDmsPinnedFirst(store.orderDms(dms, order), pins);
  const onMenu = useCallback(
    (event: MouseEvent, dm: DmSummary) => {
      event.preventDefault();
      const name = conversationName(dm, me, store.useApp.getState().friendNicknames);
      setMenu({ x: event.clientX, y: event.clientY, items: conversationMenuItems(dm, me), header: name });
    },
    [me],
  );
  return (
    <div className="dm-list" role="list" aria-label="Личные сообщения">
      {list.length > PLAIN_MAX ? (
        <VirtualConversations list={list} area={area} onMenu={onMenu} />
      ) : (
        list.map((dm) => <ConversationRow key={dm.id} dm={dm} onMenu={onMenu} />)
      )}
      {menu ? <ContextMenu x={menu.x} y={menu.y} items={menu.items} header={menu.header} ariaLabel={menu.header} onClose={() => setMenu(null)} /> : null}
    </div>
  );
}
