// The scrolling feed of one conversation: a virtual list of measured rows anchored at its end, opened
// at the first unread message, keeping the reader's place while history arrives above or below, with
// jumps, the floating bars and the selection mode. Everything it changes goes through the stores.
import { measureElement, useVirtualizer, type Virtualizer } from '@tanstack/react-virtual';
import { memo, useCallback, useDeferredValue, useEffect, useLayoutEffect, useMemo, useRef, useState, type ReactNode, type RefObject } from 'react';
import { createGeneration } from '../../../shared/generation';
import { isNarrow } from '../../../kit/narrow';
import { ConfirmDialog } from '../../../kit/confirm';
import { useSession } from '../../../services/session/useSession';
import * as store from '../../../store';
import type { Message } from '../../../store';
import { isDenied } from '../../../store/chat';
import { можноОтметить } from '../rows/msgActions';
import type { RowRights } from '../rows/rights';
import { FeedContext, type FeedActions } from './feedContext';
import { HistoryLine, OldMessagesBar, UnreadBar, type OldBarKind } from './FeedBars';
import { FeedHead, type HeadState } from './FeedHead';
import { FeedRow } from './FeedRow';
import { firstUnreadIndex, RowRecords, unreadCountFrom, type Reader } from './rowRecords';
import { calibrate, END_THRESHOLD_PX, freshCalibration, PAD_BOTTOM, pinnedAfterScroll, rowsFilling, rowsToDraw } from './scrollRules';
import { SelectionBar } from './SelectionBar';
import { SELECTION_MAX, selectRange, toggleOne, type Selection } from './selection';
import { bulkDeleteTitle, unreadBarText } from './unreadBar';
import { TypingLine } from './TypingLine';
import { onlyNewerAtEnd } from './newerAtEnd';
import { useFeedOpening } from './useFeedOpening';
import { useHistoryPaging } from './useHistoryPaging';
import { useMessageJump } from './useMessageJump';
import { useScrollAnchor } from './useScrollAnchor';
import { useViewMeasure } from './useViewMeasure';
import { RenderContextValue, useFeedRenderContext } from './renderContext';

const OVERSCAN = 10;
const PAD_TOP = 16;
const FOLLOW_SUPPRESS_MS = 800;
const PROGRAMMATIC_PX = 2;
const PROGRAMMATIC_MS = 250;
const SHELF_AFTER = 50;

export interface FeedProps {
  channelId: string;
  channelName: string;
  isDm: boolean;
  place: 'dm' | 'group' | 'thread' | 'voice' | 'text';
  intro?: ReactNode;
  onSetupChannel?: () => void;
  onOpenPins: () => void;
  rights: RowRights;
  openReactions: (messageId: string, emoji?: string) => void;
  /** The composer stack below the feed; the view focuses its field. */
  composer: ReactNode;
}

const EMPTY: readonly Message[] = [];
const confirmed = (message: Message) => !message.id.startsWith('pending-');
const parseTime = (iso: string | null | undefined): number | null => {
  const at = iso ? Date.parse(iso) : NaN;
  return Number.isFinite(at) ? at : null;
};
const isTextField = (target: EventTarget | null) =>
  target instanceof HTMLElement && (target.isContentEditable || ['INPUT', 'TEXTAREA', 'SELECT'].includes(target.tagName));

function useFeedMessages(channelId: string): { messages: readonly Message[]; detached: boolean } {
  const feed = store.useApp((state) => state.messages[channelId]);
  const detached = store.useApp((state) => state.оторвано[channelId] === true);
  const live = useMemo(() => {
    const all = feed ? feed.toArray() : EMPTY;
    return detached ? all.filter(confirmed) : all;
  }, [feed, detached]);
  // New messages at the end are drawn in a render that yields to the page: a burst's screenful of
  // new rows never holds the main thread for one long task, and frames arriving meanwhile join it.
  const later = useDeferredValue(live);
  const messages = later !== live && onlyNewerAtEnd(later, live) ? later : live;
  return { messages, detached };
}

function useReader(guildId: string | null): Reader {
  const me = useSession((state) => state.user?.steamId64 ?? '');
  const myRoleIds = store.useApp((state) => state.myRoleIds);
  const ownRoles = store.useApp((state) => state.guild?.me?.roleIds);
  return useMemo(() => ({ me, roleIds: new Set([...myRoleIds, ...(guildId ? (ownRoles ?? []) : [])]) }), [me, myRoleIds, ownRoles, guildId]);
}

/** A message the user sends while reading history brings the feed back to the latest, where it is shown. */
function useJumpOnOwnSend(channelId: string, pinned: RefObject<boolean>, detached: boolean, jumpToLatest: () => void): void {
  // A send appends its pending row at the end: its id is new with each message sent.
  const sending = store.useApp((state) => {
    const feed = state.messages[channelId];
    const last = feed?.at(feed.length - 1);
    return last?.pending === true ? last.id : null;
  });
  const seen = useRef(sending);
  useEffect(() => {
    if (sending === null || sending === seen.current) return;
    seen.current = sending;
    if (!pinned.current || detached) jumpToLatest();
  }, [sending, pinned, detached, jumpToLatest]);
}

function MessageFeedView(props: FeedProps) {
  const { channelId, isDm } = props;
  const guildId = store.useApp((state) => (isDm ? null : (state.guild?.id ?? null)));
  const { messages, detached } = useFeedMessages(channelId);
  const inFlight = store.useApp((state) => channelId in state.лентаВПути);
  const notArrived = store.useApp((state) => state.историяНеПришла.get(channelId));
  const denied = store.useApp((state) => isDenied(state, channelId));
  const jump = store.useApp((state) => (state.jumpTo?.channelId === channelId ? state.jumpTo : null));
  const reader = useReader(guildId);
  const renderContext = useFeedRenderContext(reader.me, reader.roleIds);

  const scroller = useRef<HTMLDivElement>(null);
  const sizeWatch = useRef<(size: number) => void>(() => {});
  const list = useRef<Virtualizer<HTMLDivElement, Element> | null>(null);
  const shelf = useRef<HTMLDivElement | null>(null);
  const records = useRef(new RowRecords()).current;

  // The visit: this component lives for one channel, so its refs are the visit's state.
  const openedAt = useRef(Date.now()).current;
  const owner = useRef(useSession.getState().user?.steamId64 ?? null).current;
  const [generation] = useState(createGeneration);
  const alive = useCallback(() => (useSession.getState().user?.steamId64 ?? null) === owner, [owner]);
  const [baseline, setBaseline] = useState<number | null>(() => parseTime(store.useApp.getState().readMarks[channelId]));
  const [markedRead, setMarkedRead] = useState(false);
  const pinned = useRef(true);
  const suppressUntil = useRef(0);
  const pointerDown = useRef(false);
  const programmatic = useRef<{ target: number; at: number } | null>(null);
  const lastTop = useRef(0);
  const everHeld = useRef(false);
  const knownFirst = useRef<string | null>(null);
  const [calibration, setCalibration] = useState(freshCalibration);
  const calibratedWidth = useRef(0);
  const jumpTarget = useRef<string | null>(null);
  const [seekingId, setSeekingId] = useState<string | null>(null);
  const [selection, setSelection] = useState<Selection | null>(null);
  const [revealed, setRevealed] = useState<ReadonlySet<string>>(() => new Set());
  const reportedHistory = useRef(false);

  if (messages.length >= SHELF_AFTER) everHeld.current = true;
  const oldest = messages.find(confirmed);
  const reachedStart = !oldest || store.головаНачалоКанала(channelId, oldest.id);
  const shelfShown = !reachedStart && everHeld.current && oldest?.id !== knownFirst.current;

  const firstUnread = useMemo(() => firstUnreadIndex(messages, baseline, reader.me), [messages, baseline, reader.me]);
  const unreadCount = useMemo(() => unreadCountFrom(messages, firstUnread, reader.me), [messages, firstUnread, reader.me]);

  const count = messages.length + 1;
  const followsEnd = () => pinned.current && !detached;
  // eslint-disable-next-line react-hooks/incompatible-library -- the list reads the virtualizer's fresh values on every render
  const virtualizer = useVirtualizer({
    count,
    getScrollElement: () => scroller.current,
    estimateSize: () => calibration.estimate,
    overscan: OVERSCAN,
    anchorTo: 'end',
    scrollEndThreshold: END_THRESHOLD_PX,
    paddingStart: PAD_TOP,
    paddingEnd: PAD_BOTTOM,
    getItemKey: (index) => (index === 0 ? 'intro' : store.ключСтроки(messages[index - 1].id)),
    rangeExtractor: (range) => rowsToDraw(range, followsEnd() ? rowsFilling(scroller.current?.clientHeight ?? 0, list.current?.measurementsCache ?? []) : null),
    // While the end is followed, new rows are measured by the size observer before the paint rather
    // than by a layout forced in the middle of their commit.
    measureElement: (element, entry, instance) => (entry || !followsEnd() ? measureElement(element, entry, instance) : unmeasuredSize(element, instance)),
    // Rows' measured heights move the rows in place: the feed renders again only when the rows in
    // range change, so a burst's new rows cost one render and no second pass for their heights.
    directDomUpdates: true,
    onChange: (instance) => sizeWatch.current(instance.getTotalSize()),
  });
  list.current = virtualizer;
  virtualizer.shouldAdjustScrollPositionOnItemSizeChange = (item, _delta, instance) => {
    const target = jumpTarget.current;
    if (target !== null) {
      const at = messages.findIndex((message) => message.id === target) + 1;
      if (at > 0 && item.index < at) return true;
    }
    return item.start < (instance.scrollOffset ?? 0) && !pinned.current;
  };

  // Records of ids that left the feed are dropped.
  useEffect(() => records.forgetOthers(new Set(messages.map((message) => message.id))), [messages, records]);

  const scrollToTop = useCallback((top: number) => {
    const element = scroller.current;
    if (!element) return;
    programmatic.current = { target: top, at: performance.now() };
    element.scrollTop = top;
  }, []);
  const scrollToEnd = useCallback(() => {
    const element = scroller.current;
    if (!element) return;
    scrollToTop(element.scrollHeight - element.clientHeight);
  }, [scrollToTop]);

  // Answers that arrive after the visit ended are dropped.
  useEffect(
    () => () => {
      generation.advance();
    },
    [generation],
  );

  // While pinned, every change at the end is followed.
  const lastKey = messages.length > 0 ? messages[messages.length - 1].id : '';
  const totalSize = virtualizer.getTotalSize();
  useLayoutEffect(() => {
    if (pinned.current && !detached) scrollToEnd();
  }, [lastKey, count, totalSize, detached, scrollToEnd]);

  const { opening, openingDone, endOpening, runSettle } = useFeedOpening({ scroller, virtualizer, pinned, jumpTarget, messageCount: messages.length, inFlight, firstUnread });

  // The row-height estimate follows what the rows really measure while pinned at the end.
  useLayoutEffect(() => {
    const element = scroller.current;
    if (!element) return;
    const width = element.clientWidth;
    if (Math.abs(width - calibratedWidth.current) > 40 && calibratedWidth.current !== 0) setCalibration((state) => freshCalibration(state.estimate));
    calibratedWidth.current = width;
    if (!pinned.current || calibration.done) return;
    const heights = [...element.querySelectorAll<HTMLElement>('.chat-vrow[data-anchor-id]')].map((row) => row.getBoundingClientRect().height);
    if (heights.length < 5) return;
    const next = calibrate(calibration, heights);
    if (next !== calibration) setCalibration(next);
  }, [calibration, totalSize, count]);

  const messagesRef = useRef(messages);
  messagesRef.current = messages;

  const { view, measureView } = useViewMeasure({ scroller, shelf, shelfShown, virtualizer, count, totalSize, firstUnread });

  // Heights that change without a render: the end stays followed and the reader's place known.
  const followSize = useRef({ size: totalSize, queued: false }).current;
  sizeWatch.current = (size) => {
    if (size === followSize.size || followSize.queued) return;
    followSize.queued = true;
    queueMicrotask(() => {
      followSize.queued = false;
      followSize.size = virtualizer.getTotalSize();
      if (followsEnd()) scrollToEnd();
      measureView();
    });
  };
  const { anchor, captureAnchor, restoreAnchor } = useScrollAnchor({ scroller, jumpTarget, messagesRef, scrollToTop, virtualizer });
  const { historyLine, newerBusy, cancelPaging, checkEdges } = useHistoryPaging({
    channelId,
    alive,
    generation,
    opening,
    openingDone,
    seekingId,
    messagesRef,
    messageCount: messages.length,
    scroller,
    shelf,
    shelfShown,
    sentinel: view.sentinel,
    detached,
    anchor,
    captureAnchor,
    restoreAnchor,
  });

  const onScroll = useCallback(() => {
    const element = scroller.current;
    if (!element) return;
    const top = element.scrollTop;
    const distance = element.scrollHeight - top - element.clientHeight;
    const own = programmatic.current;
    const isProgrammatic = own !== null && Math.abs(top - own.target) <= PROGRAMMATIC_PX && performance.now() - own.at < PROGRAMMATIC_MS;
    if (!isProgrammatic) {
      if (pointerDown.current && top < lastTop.current) endOpening();
      if (pointerDown.current && top < lastTop.current) pinned.current = false;
      pinned.current = pinnedAfterScroll({ detached, pinned: pinned.current, distance, top, previousTop: lastTop.current });
      const byUser = pointerDown.current || performance.now() < suppressUntil.current;
      if (distance <= 4 && byUser) setMarkedRead(true);
    }
    lastTop.current = top;
    measureView();
    checkEdges();
  }, [detached, endOpening, measureView, checkEdges]);

  // What the user does to scroll: it ends the opening when it goes up, and keeps following apart.
  useEffect(() => {
    const element = scroller.current;
    if (!element) return;
    const suppress = () => (suppressUntil.current = performance.now() + FOLLOW_SUPPRESS_MS);
    const goingUp = () => {
      endOpening();
      pinned.current = false;
    };
    const onWheel = (event: WheelEvent) => {
      suppress();
      if (event.deltaY < 0 && !event.ctrlKey) goingUp();
    };
    let touchY = 0;
    const onTouchStart = (event: TouchEvent) => {
      suppress();
      touchY = event.touches[0]?.clientY ?? 0;
    };
    const onTouchMove = (event: TouchEvent) => {
      suppress();
      if ((event.touches[0]?.clientY ?? 0) > touchY) goingUp();
    };
    const onKey = (event: KeyboardEvent) => {
      if (isTextField(event.target)) return;
      suppress();
      if (['ArrowUp', 'PageUp', 'Home'].includes(event.key) || (event.key === ' ' && event.shiftKey)) goingUp();
    };
    const onDown = () => (pointerDown.current = true);
    const onUp = () => (pointerDown.current = false);
    const onImage = (event: Event) => {
      if (event.target instanceof HTMLImageElement && pinned.current && !detached) scrollToEnd();
    };
    element.addEventListener('wheel', onWheel, { passive: true });
    element.addEventListener('touchstart', onTouchStart, { passive: true });
    element.addEventListener('touchmove', onTouchMove, { passive: true });
    element.addEventListener('keydown', onKey);
    element.addEventListener('pointerdown', onDown);
    element.addEventListener('load', onImage, true);
    window.addEventListener('pointerup', onUp);
    return () => {
      element.removeEventListener('wheel', onWheel);
      element.removeEventListener('touchstart', onTouchStart);
      element.removeEventListener('touchmove', onTouchMove);
      element.removeEventListener('keydown', onKey);
      element.removeEventListener('pointerdown', onDown);
      element.removeEventListener('load', onImage, true);
      window.removeEventListener('pointerup', onUp);
    };
  }, [endOpening, detached, scrollToEnd]);

  // Reading deep in the history keeps the store from trimming this feed.
  useEffect(() => {
    const reading = view.inHistory;
    if (reading !== reportedHistory.current) {
      reportedHistory.current = reading;
      store.отметитьЧтениеИстории(reading ? channelId : null);
    }
  }, [view.inHistory, channelId]);
  useEffect(
    () => () => {
      if (reportedHistory.current && store.useApp.getState().читаетИсторию === channelId) store.отметитьЧтениеИстории(null);
    },
    [channelId],
  );

  // The unread line seen at the end, once placed, on a visible page, counts as read.
  useEffect(() => {
    if (view.atBottom && view.unreadPlace === 'на-экране' && openingDone && document.visibilityState === 'visible' && firstUnread >= 0) setMarkedRead(true);
  }, [view.atBottom, view.unreadPlace, openingDone, firstUnread]);

  // The baseline goes when the read mark disappears.
  const readMark = store.useApp((state) => state.readMarks[channelId]);
  useEffect(() => {
    if (readMark === null) setBaseline(null);
  }, [readMark]);

  // The authors of the feed, so their member records (names, colours) arrive.
  const authorKey = useMemo(() => [...new Set(messages.map((message) => message.authorId))].sort().join(','), [messages]);
  useEffect(() => {
    if (guildId && authorKey) store.resolveMembers(guildId, authorKey.split(','));
  }, [guildId, authorKey]);

  const focusComposer = useCallback(() => {
    if (isNarrow()) return;
    const field = scroller.current?.closest('.chat')?.querySelector<HTMLElement>('.chat-composer-slot textarea, .chat-composer-slot [contenteditable="true"]');
    field?.focus();
  }, []);

  const { flashId, jumpTo } = useMessageJump({
    channelId,
    channelName: props.channelName,
    jump,
    alive,
    generation,
    messagesRef,
    virtualizer,
    pinned,
    jumpTarget,
    knownFirst,
    anchor,
    cancelPaging,
    runSettle,
    setSeekingId,
  });

  const jumpToLatest = useCallback(() => {
    pinned.current = true;
    setMarkedRead(true);
    if (detached) store.вернутьсяКПоследним(channelId);
    else scrollToEnd();
    focusComposer();
  }, [detached, channelId, scrollToEnd, focusComposer]);

  useJumpOnOwnSend(channelId, pinned, detached, jumpToLatest);

  const jumpToUnread = useCallback((): boolean => {
    if (firstUnread < 0) return false;
    pinned.current = false;
    virtualizer.scrollToIndex(firstUnread + 1, { align: 'start' });
    runSettle();
    return true;
  }, [firstUnread, virtualizer, runSettle]);

  const markReadNow = useCallback(() => {
    store.markRead(channelId);
    setBaseline(null);
    setMarkedRead(true);
    focusComposer();
  }, [channelId, focusComposer]);

  // The frame's page commands reach the chat that is active.
  useEffect(() => {
    const onCommand = (event: Event) => {
      const detail = (event as CustomEvent<{ id?: string; сделано?: boolean }>).detail;
      const root = scroller.current?.closest('.chat');
      if (!detail || !root || activeChat() !== root) return;
      const element = scroller.current!;
      const hadUnread = firstUnread >= 0 && unreadCount > 0;
      switch (detail.id) {
        case 'mark-channel-read':
          store.markRead(channelId);
          if (hadUnread) {
            setBaseline(null);
            setMarkedRead(true);
            if (!detached) {
              pinned.current = true;
              scrollToEnd();
            }
          }
          detail.сделано = true;
          return;
        case 'mark-guild-read':
          if (hadUnread) {
            setBaseline(null);
            setMarkedRead(true);
          }
          return;
        case 'scroll-up':
        case 'scroll-down': {
          const up = detail.id === 'scroll-up';
          if (up) {
            endOpening();
            pinned.current = false;
          }
          suppressUntil.current = performance.now() + FOLLOW_SUPPRESS_MS;
          element.scrollBy({ top: (up ? -1 : 1) * Math.max(80, element.clientHeight - 64) });
          detail.сделано = true;
          return;
        }
        case 'oldest-unread':
          if (jumpToUnread()) detail.сделано = true;
      }
    };
    window.addEventListener('quoval:клавиша', onCommand);
    return () => window.removeEventListener('quoval:клавиша', onCommand);
  }, [channelId, detached, firstUnread, unreadCount, endOpening, scrollToEnd, jumpToUnread]);

  // Selection for the bulk delete.
  const canManage = props.rights.manageMessages;
  const selectable = useMemo(() => messages.filter((message) => можноОтметить(message, message.authorId === reader.me, canManage)).map((message) => message.id), [messages, reader.me, canManage]);
  const startSelection = useCallback((messageId: string) => setSelection({ ids: [messageId], last: messageId }), []);
  const pick = useCallback(
    (messageId: string, range: boolean) => {
      setSelection((current) => {
        if (!current || !selectable.includes(messageId)) return current;
        if (range) return selectRange(current, messageId, selectable);
        return toggleOne(current, messageId) ?? current;
      });
    },
    [selectable],
  );
  useEffect(() => {
    if (!selection) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') setSelection(null);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [selection]);
  const deleteSelected = useCallback(async () => {
    if (!selection || selection.ids.length === 0) return;
    const ids = selection.ids;
    const yes = await ConfirmDialog({ title: bulkDeleteTitle(ids.length), confirmLabel: 'Удалить', danger: true });
    if (!yes) return;
    void store.deleteMessagesBulk(channelId, [...ids]);
    setSelection(null);
  }, [selection, channelId]);

  const actions = useMemo<FeedActions>(
    () => ({ channelId, channelName: props.channelName, isDm, rights: props.rights, jumpTo, seekingId, startSelection, openReactions: props.openReactions, openPins: props.onOpenPins, focusComposer }),
    [channelId, props.channelName, isDm, props.rights, jumpTo, seekingId, startSelection, props.openReactions, props.onOpenPins, focusComposer],
  );

  const blocked = store.useApp((state) => state.blocked);
  const ignored = store.useApp((state) => state.ignored);
  const collapsedOf = useMemo(() => {
    const ids = (list: Record<string, unknown>[]) => new Set(list.map((person) => String(person.steamId64 ?? person.id ?? '')));
    const blockedIds = ids(blocked);
    const ignoredIds = ids(ignored);
    return (authorId: string): false | 'блок' | 'игнор' => (blockedIds.has(authorId) ? 'блок' : ignoredIds.has(authorId) ? 'игнор' : false);
  }, [blocked, ignored]);

  const head: HeadState =
    messages.length === 0 && inFlight
      ? { kind: 'first-page', groups: scroller.current ? Math.min(40, Math.max(3, Math.ceil(scroller.current.clientHeight / 64))) : 5 }
      : shelfShown
        ? { kind: 'shelf' }
        : notArrived === 'закрыта'
          ? { kind: 'closed' }
          : notArrived === 'сеть'
            ? { kind: 'failed', busy: inFlight, retry: denied || inFlight ? null : () => void store.подтянутьЛенту(channelId) }
            : props.intro
              ? { kind: 'intro', intro: props.intro }
              : { kind: 'start', place: props.place, name: props.channelName, onSetup: props.onSetupChannel };

  const unreadOpen = !detached && firstUnread >= 0 && unreadCount > 0 && view.unreadPlace === 'выше' && !view.atBottom && !markedRead;
  const noLine = firstUnread < 0 || markedRead;
  const oldBar: OldBarKind | null =
    messages.length === 0 || !(view.inHistory || detached) ? null : detached || noLine ? 'к-последним' : view.unreadPlace === 'ниже' ? 'к-непрочитанным' : null;
  const unreadWindow = {
    mark: baseline ?? 0,
    oldestAt: oldest ? Date.parse(oldest.createdAt) : 0,
    whole: reachedStart || oldest?.id === knownFirst.current,
    firstUnreadAt: firstUnread >= 0 ? Date.parse(messages[firstUnread].createdAt) : Date.now(),
  };

  const items = virtualizer.getVirtualItems();
  return (
    <FeedContext.Provider value={actions}>
      <RenderContextValue.Provider value={renderContext}>
      <div className="chat-feed" data-selecting={selection ? '' : undefined}>
        <div className="chat-scroll-wrap">
        {unreadOpen ? <UnreadBar text={unreadBarText(unreadCount, unreadWindow, Date.now())} onJump={() => (jumpToUnread(), focusComposer())} onMarkRead={markReadNow} /> : null}
        {historyLine ? <HistoryLine /> : null}
        <div className="chat-scroll" ref={scroller} onScroll={onScroll} tabIndex={-1} role="log" aria-label={`Сообщения в ${isDm ? props.channelName : `#${props.channelName}`}`}>
          <div className="chat-vlist" ref={virtualizer.containerRef}>
            {items.map((item) => {
              if (item.index === 0) {
                return (
                  <div key={item.key} className="chat-vrow" data-index={0} ref={virtualizer.measureElement}>
                    <FeedHead state={head} shelfRef={shelf} />
                  </div>
                );
              }
              const at = item.index - 1;
              const message = messages[at];
              const record = records.get(message, messages[at - 1], at === firstUnread, at === 0, reader);
              const collapsed = revealed.has(message.id) ? false : collapsedOf(message.authorId);
              return (
                <div
                  key={item.key}
                  className="chat-vrow"
                  data-index={item.index}
                  data-anchor-id={message.id}
                  data-anchor-volatile={at === 0 ? '1' : undefined}
                  ref={virtualizer.measureElement}
                >
                  <FeedRow
                    message={message}
                    record={record}
                    collapsed={collapsed}
                    onReveal={() => setRevealed((set) => new Set(set).add(message.id))}
                    fresh={Date.parse(message.createdAt) > openedAt}
                    flash={flashId === message.id}
                    canManage={canManage}
                    selecting={selection !== null}
                    selected={selection?.ids.includes(message.id) ?? false}
                    onPick={selection ? (range) => pick(message.id, range) : undefined}
                  />
                </div>
              );
            })}
          </div>
        </div>
        {oldBar ? <OldMessagesBar kind={oldBar} busy={newerBusy} onLatest={jumpToLatest} onUnread={() => jumpToUnread() || jumpToLatest()} /> : null}
        </div>
        {selection ? <SelectionBar count={selection.ids.length} atLimit={selection.ids.length >= SELECTION_MAX} onCancel={() => setSelection(null)} onDelete={deleteSelected} /> : null}
        <TypingLine channelId={channelId} me={reader.me} collapsedOf={collapsedOf} />
        <Ephemeral channelId={channelId} />
        <div className="chat-composer-slot">{props.composer}</div>
      </div>
      </RenderContextValue.Provider>
    </FeedContext.Provider>
  );
}

/** A row's size as the list already holds it (measured before, or estimated), read without a layout. */
function unmeasuredSize(element: Element, instance: Virtualizer<HTMLDivElement, Element>): number {
  const index = instance.indexFromElement(element);
  return instance.itemSizeCache.get(instance.options.getItemKey(index)) ?? instance.options.estimateSize(index);
}

function Ephemeral({ channelId }: { channelId: string }) {
  const note = store.useApp((state) => state.ephemeral[channelId]);
  if (!note) return null;
  return (
    <div className="feed-ephemeral">
      <p>{note.text}</p>
      <p className="feed-ephemeral-foot">
        Только вы видите это сообщение ·{' '}
        <button type="button" className="link-button" onClick={() => store.dismissEphemeral(channelId)}>
          убрать
        </button>
      </p>
    </div>
  );
}

// The chat that the frame's commands are for: the one holding the focus, else the one last touched.
let lastTouched: Element | null = null;
let touchWatch = false;
function activeChat(): Element | null {
  if (!touchWatch) {
    touchWatch = true;
    const note = (event: Event) => {
      const chat = event.target instanceof Element ? event.target.closest('.chat') : null;
      if (chat) lastTouched = chat;
    };
    document.addEventListener('pointerdown', note, true);
    document.addEventListener('focusin', note, true);
  }
  const focused = document.activeElement?.closest('.chat');
  if (focused) return focused;
  if (lastTouched?.isConnected) return lastTouched;
  return [...document.querySelectorAll('.chat')].find((chat) => !chat.closest('.vchat-body')) ?? null;
}

export const MessageFeed = memo(MessageFeedView);
