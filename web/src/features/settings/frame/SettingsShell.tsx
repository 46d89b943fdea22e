// The frame of every settings-like dialog: a navigation rail beside one page; on phones a list
// screen and a page screen. Page changes and closing ask the dialog's guards first.
import { CaretLeft, CaretRight } from '@phosphor-icons/react';
import { useEffect, useId, useLayoutEffect, useRef, useState, type KeyboardEvent, type MouseEvent, type ReactNode } from 'react';
import { pushLayer } from '../../../kit/layers';
import { Modal } from '../../../kit/Modal';
import { useNarrow } from '../../../kit/narrow';
import { attachEdgeSwipe } from '../../../kit/sheetGestures';
import { tabListProps, tabProps } from '../../../kit/rovingFocus';
import { ELSEWHERE, type SearchRecord } from '../search/records';
import { SearchHitContext } from '../search/hitContext';
import { flash, focusHit, scrollToHit, waitForHit } from '../search/jump';
import { railCountText, missingText } from '../search/resultTexts';
import { SearchField } from '../search/SearchField';
import { SearchResults } from '../search/SearchResults';
import { useSettingsSearch } from '../search/useSettingsSearch';
import { usePageMarks } from '../search/usePageMarks';
import { collectAnchors, currentAnchor, type Anchor } from './anchors';
import type { SettingsNavGroup, SettingsNavItem, SettingsPageHead } from './navigation';
import '../search/search.css';
import './settingsShell.css';


export interface SettingsShellProps {
  title: string;
  groups: readonly SettingsNavGroup[];
  active: string;
  onSelect: (id: string) => void;
  onClose: () => void;
  head?: SettingsPageHead;
  railHead?: ReactNode;
  railFoot?: ReactNode;
  footer?: ReactNode;
  flush?: boolean;
  вид?: 'пользователь' | 'сервер';
  поднять?: unknown;
  якорь?: { n: number; подпись: string; фокус?: boolean };
  начатьСоСписка?: boolean;
  можноЗакрыть?: () => boolean;
  можноПерейти?: (id: string) => boolean;
  дрожь?: number;
  плашка?: ReactNode;
  занят?: boolean;
  searchable?: boolean;
  загрузитьУказатель?: () => Promise<readonly SearchRecord[]>;
  примерыПоиска?: readonly string[];
  children: ReactNode;
}

type Screen = 'список' | 'страница';
type Direction = 'вперёд' | 'назад';

const badgeText = (count: number) => (count > 99 ? '99+' : String(count));

/** Scrolls a heading of the page to the top of the page's scroller. */
function scrollToHeading(scroller: HTMLElement | null, id: string, focus = false) {
  const heading = scroller?.querySelector<HTMLElement>(`[id="${id}"]`);
  if (!scroller || !heading) return;
  scroller.scrollTop += heading.getBoundingClientRect().top - scroller.getBoundingClientRect().top;
  if (focus) {
    if (!heading.hasAttribute('tabindex')) heading.tabIndex = -1;
    heading.focus({ preventScroll: true });
  }
}

export function SettingsShell(props: SettingsShellProps) {
  const { title, groups, active, onSelect, head, вид = 'пользователь', можноЗакрыть, можноПерейти, занят = false } = props;
  const phone = useNarrow();
  const items = groups.flatMap((group) => group.items);
  const railItems = items.filter((item) => !item.parent);
  const listAllowed = phone && railItems.length > 1;
  const startScreen = (): Screen => (props.начатьСоСписка && listAllowed ? 'список' : 'страница');
  const [screen, setScreen] = useState<Screen>(startScreen);
  const [direction, setDirection] = useState<Direction>('вперёд');
  const [anchors, setAnchors] = useState<Anchor[]>([]);
  const [current, setCurrent] = useState(0);
  const pinned = useRef(false);
  const scroller = useRef<HTMLDivElement>(null);
  const page = useRef<HTMLDivElement>(null);
  const pageTitle = useRef<HTMLHeadingElement>(null);
  const rail = useRef<HTMLElement>(null);
  const leftPage = useRef<string | null>(null);
  const returnFrom = useRef<string | null>(null);
  const jumpOnArrival = useRef<number | null>(null);
  const anchorsOf = useRef(new Map<string, Anchor[]>());
  const [parentAnchorList, setParentAnchorList] = useState<Anchor[]>([]);
  const view = useRef({ phone, shownScreen: 'страница' as Screen });
  const shownScreen: Screen = listAllowed ? screen : 'страница';
  const activeItem = items.find((item) => item.id === active);
  const railActive = activeItem?.parent ?? active;
  useLayoutEffect(() => {
    view.current = { phone, shownScreen };
  });
  const search = useSettingsSearch({ groups, загрузитьУказатель: props.загрузитьУказатель, примерыПоиска: props.примерыПоиска, можноЗакрыть });
  const field = useRef<HTMLInputElement>(null);
  const [fieldFocused, setFieldFocused] = useState(false);
  const listId = useId();
  const [jumpTo, setJumpTo] = useState<{ запись: SearchRecord; n: number } | null>(null);
  const [missing, setMissing] = useState<string | null>(null);
  const resultsShown = !!props.searchable && search.open && search.поиск;

  // A new lift token brings the frame back to its first screen.
  const [seenLift, setSeenLift] = useState(props.поднять);
  if (seenLift !== props.поднять) {
    setSeenLift(props.поднять);
    setScreen(startScreen());
  }

  const guardClose = () => (можноЗакрыть ? можноЗакрыть() : true);

  const choose = (id: string) => {
    if (id === active) {
      search.открыть(false);
      if (phone) setScreen('страница');
      return;
    }
    const allowed = можноПерейти ? можноПерейти(id) : guardClose();
    if (!allowed) return;
    search.открыть(false);
    setJumpTo(null);
    setMissing(null);
    setDirection('вперёд');
    setScreen('страница');
    onSelect(id);
  };

  const back = () => {
    if (!guardClose()) return;
    setDirection('назад');
    if (head?.parent) {
      returnFrom.current = active;
      onSelect(head.parent.id);
      return;
    }
    leftPage.current = active;
    setScreen('список');
    if (search.поиск) search.открыть(true);
  };
  // A parent page's anchor chosen from its sub-page: back to the parent, at that heading.
  const toParentAnchor = (index: number) => {
    if (!activeItem?.parent || !guardClose()) return;
    jumpOnArrival.current = index;
    setDirection('назад');
    onSelect(activeItem.parent);
  };
  const canGoBack = shownScreen === 'страница' && (!!head?.parent || listAllowed);
  const backLabel = head?.parent ? `Назад: ${head.parent.title}` : search.поиск && !resultsShown ? 'Назад к результатам поиска' : `Назад: ${title}`;

  // On the phone page screen Escape and a swipe from the left edge go back instead of closing.
  const latestBack = useRef(back);
  useLayoutEffect(() => {
    latestBack.current = back;
  });
  useEffect(() => {
    if (!phone || !canGoBack) return;
    const release = pushLayer(() => latestBack.current());
    const swipe = attachEdgeSwipe(() => scroller.current, () => latestBack.current());
    return () => {
      release();
      swipe();
    };
  }, [phone, canGoBack]);

  // The page's headings become its anchors; rebuilt whenever the page's content or size changes.
  useLayoutEffect(() => {
    const element = page.current;
    if (!element) return;
    const rebuild = () => {
      const found = collectAnchors(element);
      anchorsOf.current.set(active, found);
      setAnchors((previous) => (JSON.stringify(previous) === JSON.stringify(found) ? previous : found));
    };
    rebuild();
    const mutations = new MutationObserver(rebuild);
    mutations.observe(element, { childList: true, subtree: true, characterData: true });
    const sizes = typeof ResizeObserver === 'function' ? new ResizeObserver(rebuild) : null;
    sizes?.observe(element);
    return () => {
      mutations.disconnect();
      sizes?.disconnect();
    };
  }, [active]);

  // A new page starts at its top; coming back from a sub-page returns to the heading that lists it.
  useLayoutEffect(() => {
    pinned.current = false;
    const from = returnFrom.current;
    const jumpIndex = jumpOnArrival.current;
    returnFrom.current = jumpOnArrival.current = null;
    const list = anchorsOf.current.get(active);
    const heading = jumpIndex !== null ? list?.[jumpIndex] : from ? list?.find((anchor) => anchor.подстраницы.includes(from)) : undefined;
    if (heading) scrollToHeading(scroller.current, heading.id);
    if (heading && jumpIndex !== null) {
      pinned.current = true;
      setCurrent(jumpIndex);
    }
    else if (scroller.current) scroller.current.scrollTop = 0;
    if (view.current.phone && view.current.shownScreen === 'страница' && !heading) pageTitle.current?.focus({ preventScroll: true });
    const parentId = items.find((item) => item.id === active)?.parent;
    setParentAnchorList(parentId ? (anchorsOf.current.get(parentId) ?? []) : []);
    // Only a change of page moves the reader.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [active]);

  // Back on the list, focus goes to the row of the page that was left.
  useLayoutEffect(() => {
    if (shownScreen !== 'список' || !leftPage.current) return;
    const left = leftPage.current;
    [...(rail.current?.querySelectorAll<HTMLElement>('[data-roving]') ?? [])].find((row) => row.dataset.roving === left)?.focus();
    leftPage.current = null;
  }, [shownScreen]);

  const follow = () => {
    const element = scroller.current;
    if (!element || pinned.current) return;
    const base = element.getBoundingClientRect().top - element.scrollTop;
    const tops = anchors.map((anchor) => (element.querySelector(`[id="${anchor.id}"]`)?.getBoundingClientRect().top ?? 0) - base);
    setCurrent(currentAnchor(tops, element.scrollTop, element.scrollHeight, element.clientHeight));
  };
  useLayoutEffect(follow, [anchors]);

  const jump = (index: number) => {
    const anchor = anchors[index];
    if (!anchor) return;
    scrollToHeading(scroller.current, anchor.id);
    pinned.current = true;
    setCurrent(index);
  };

  // A request from outside scrolls to the heading with its text, and may focus it.
  const request = props.якорь;
  const latestRequest = useRef(request);
  useLayoutEffect(() => {
    latestRequest.current = request;
  });
  const requestNumber = request?.n;
  useEffect(() => {
    const request = latestRequest.current;
    const element = page.current;
    if (!request || !element) return;
    const arrive = () => {
      const anchor = collectAnchors(element).find((item) => item.подпись === request.подпись);
      if (!anchor) return false;
      scrollToHeading(scroller.current, anchor.id, request.фокус);
      pinned.current = true;
      return true;
    };
    if (arrive()) return;
    // A page that loads on demand draws its headings later: the request waits for them.
    const watcher = new MutationObserver(() => arrive() && watcher.disconnect());
    watcher.observe(element, { childList: true, subtree: true });
    return () => watcher.disconnect();
    // A new `n` repeats the same request.
  }, [requestNumber]);

  // Choosing a hit passes the page guard, closes the results and lands on the hit once its page shows.
  const jumps = useRef(0);
  const chooseRow = (at: number) => {
    const line = search.строки[at];
    if (!line) return;
    if (line.вид === 'ещё') return search.expand(line.группа.раздел);
    const record = line.hit.запись;
    if (record.раздел === ELSEWHERE) {
      search.открыть(false);
      setMissing(record.описание ?? record.подпись);
      return;
    }
    if (record.раздел !== active && !(можноПерейти ? можноПерейти(record.раздел) : guardClose())) return;
    search.открыть(false);
    setMissing(null);
    jumps.current += 1;
    setJumpTo({ запись: record, n: jumps.current });
    setDirection('вперёд');
    setScreen('страница');
    if (record.раздел !== active) onSelect(record.раздел);
  };
  useEffect(() => {
    const root = scroller.current;
    if (!jumpTo || jumpTo.запись.раздел !== active || resultsShown || !root) return;
    const record = jumpTo.запись;
    const waiting = record.вид === 'раздел' ? null : waitForHit(root, record);
    let live = true;
    void (waiting?.done ?? Promise.resolve(undefined)).then((element) => {
      if (!live) return;
      setJumpTo(null);
      if (element === undefined) {
        root.scrollTop = 0;
        pageTitle.current?.focus({ preventScroll: true });
        return;
      }
      if (!element) {
        root.scrollTop = 0;
        setMissing(missingText(record));
        return;
      }
      scrollToHit(root, element, record.вид);
      const headingAt = collectAnchors(page.current ?? root).reduce((found, anchor, index) => {
        const heading = root.querySelector(`[id="${anchor.id}"]`);
        return heading && (heading.contains(element) || heading.compareDocumentPosition(element) & Node.DOCUMENT_POSITION_FOLLOWING) ? index : found;
      }, -1);
      if (headingAt >= 0) {
        pinned.current = true;
        setCurrent(headingAt);
      }
      flash(element);
      focusHit(element, record.вид);
    });
    return () => {
      live = false;
      waiting?.cancel();
    };
  }, [jumpTo, active, resultsShown]);

  // A page change from outside closes the results and forgets a missed jump's notice.
  const [seenActive, setSeenActive] = useState(active);
  if (seenActive !== active) {
    setSeenActive(active);
    if (jumpTo?.запись.раздел !== active) {
      search.открыть(false);
      setMissing(null);
    }
  }

  // Ctrl+F or Cmd+F goes to the search field (on the phone page screen, back to the list first).
  const [fieldAsked, setFieldAsked] = useState(0);
  useEffect(() => {
    if (!props.searchable) return;
    const onKey = (event: globalThis.KeyboardEvent) => {
      if (event.key.toLowerCase() !== 'f' || !(event.ctrlKey || event.metaKey) || event.altKey || event.shiftKey) return;
      event.preventDefault();
      if (view.current.phone && view.current.shownScreen === 'страница') {
        if (!guardClose()) return;
        setScreen('список');
      }
      setFieldAsked((n) => n + 1);
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  });
  useLayoutEffect(() => {
    if (fieldAsked === 0) return;
    field.current?.focus();
    field.current?.select();
  }, [fieldAsked]);
  usePageMarks(scroller, search.поиск && !resultsShown ? search : null);

  const closeOnRailClick = (event: MouseEvent<HTMLElement>) => {
    const target = event.target as Element;
    if (!target.closest('.settings-search, .settings-rail-tabs, .settings-results')) search.открыть(false);
  };

  const hitsOf = (item: SettingsNavItem) =>
    search.группы.filter((group) => group.раздел === item.id || items.find((other) => other.id === group.раздел)?.parent === item.id).reduce((sum, group) => sum + group.hits.length, 0);

  const railKeys = (event: KeyboardEvent<HTMLElement>) => {
    if (shownScreen !== 'список') return;
    const rows = [...(rail.current?.querySelectorAll<HTMLElement>('.settings-rail-item') ?? [])];
    const at = rows.indexOf(document.activeElement as HTMLElement);
    const next = event.key === 'ArrowDown' ? (at + 1) % rows.length : event.key === 'ArrowUp' ? (at - 1 + rows.length) % rows.length : event.key === 'Home' ? 0 : event.key === 'End' ? rows.length - 1 : null;
    if (next === null) return;
    event.preventDefault();
    event.stopPropagation();
    rows[next]?.focus();
  };

  const railIds = railItems.map((item) => item.id);
  const parentAnchors = activeItem?.parent ? parentAnchorList : anchors;
  const lit = activeItem?.parent ? parentAnchors.findIndex((anchor) => anchor.подстраницы.includes(active)) : current;
  const rowOf = (item: SettingsNavItem) => {
    const chosen = item.id === railActive;
    const roving = shownScreen === 'список' ? { role: 'tab', 'aria-selected': chosen, 'data-roving': item.id, tabIndex: chosen ? 0 : -1 } : tabProps({ выбран: chosen, это: item.id, значения: railIds, выбрать: choose, ось: 'верт' });
    return (
      <li key={item.id} className="settings-rail-entry" role="none">
        <button type="button" className="settings-rail-item" data-active={chosen || undefined} {...roving} onClick={() => choose(item.id)}>
          <span className="settings-rail-icon" aria-hidden="true">
            {item.icon}
          </span>
          <span className="settings-rail-label">{item.label}</span>
          {item.badge ? (
            <span className="settings-rail-badge" aria-label={`На рассмотрении: ${item.badge}`}>
              {badgeText(item.badge)}
            </span>
          ) : null}
          {item.тревога ? <span className="settings-rail-alarm" role="img" aria-label={item.тревога} title={item.тревога} /> : null}
          {props.searchable && search.поиск ? <RailCount count={hitsOf(item)} loaded={search.указатель === 'есть'} /> : null}
          {phone ? <CaretRight className="settings-rail-go" size={16} aria-hidden="true" /> : null}
        </button>
        {!phone && chosen && parentAnchors.length >= 2 ? (
          <ol className="settings-anchors" role="none">
            {parentAnchors.map((anchor, index) => (
              <li key={anchor.id} role="none">
                <button
                  type="button"
                  className="settings-anchor"
                  tabIndex={-1}
                  aria-current={index === lit ? 'location' : undefined}
                  onClick={() => (activeItem?.parent ? toParentAnchor(index) : jump(index))}
                >
                  {anchor.подпись}
                </button>
              </li>
            ))}
          </ol>
        ) : null}
      </li>
    );
  };

  return (
    <Modal
      title={title}
      onClose={props.onClose}
      можноЗакрыть={можноЗакрыть}
      дрожь={props.дрожь}
      поднять={props.поднять}
      wide
      tall
      фокусСначала={phone ? 'заголовок' : props.searchable ? 'поле' : 'вкладка'}
      className={`settings-modal settings-${вид === 'сервер' ? 'guild' : 'user'}`}
      bodyClass="settings-body"
      footer={shownScreen === 'список' ? undefined : props.footer}
    >
      <div className="settings-frame" data-screen={phone ? shownScreen : undefined} data-direction={direction} inert={занят || undefined} aria-busy={занят || undefined}>
        <nav ref={rail} className="settings-rail" aria-label={title} hidden={phone && shownScreen === 'страница'} onKeyDown={railKeys} onMouseDown={closeOnRailClick}>
          {props.railHead}
          {props.searchable ? (
            <div onFocus={() => setFieldFocused(true)} onBlur={() => setFieldFocused(false)}>
              <SearchField ref={field} search={search} placeholder={вид === 'пользователь' ? 'Поиск' : 'Поиск по настройкам'} onChoose={chooseRow} listId={listId} />
            </div>
          ) : null}
          {resultsShown && phone ? <SearchResults search={search} listId={listId} fieldFocused={fieldFocused} onChoose={chooseRow} /> : null}
          <div {...tabListProps(title)} aria-orientation="vertical" className="settings-rail-tabs" hidden={resultsShown && phone}>
            {groups.map((group, index) => {
              const shown = group.items.filter((item) => !item.parent);
              if (shown.length === 0) return null;
              return (
                <section key={`${group.group}-${index}`} className="settings-rail-group" role="none">
                  {group.group ? (
                    <h4 className="settings-rail-heading" role="none">
                      {group.group}
                    </h4>
                  ) : null}
                  <ul className="settings-rail-list" role="none">
                    {shown.map(rowOf)}
                  </ul>
                </section>
              );
            })}
          </div>
          {props.railFoot}
        </nav>
        <div
          ref={scroller}
          className={`settings-page${props.flush ? ' flush' : ''}`}
          role="tabpanel"
          aria-label={head?.title ?? activeItem?.label}
          hidden={phone && shownScreen === 'список'}
          onScroll={follow}
          onWheel={() => (pinned.current = false)}
          onTouchStart={() => (pinned.current = false)}
          onKeyDown={() => (pinned.current = false)}
        >
          {resultsShown && !phone ? (
            <section className="settings-results-panel">
              <header className="settings-results-head">
                <h2>Результаты поиска</h2>
              </header>
              <SearchResults search={search} listId={listId} fieldFocused={fieldFocused} onChoose={chooseRow} />
            </section>
          ) : null}
          <div className="settings-page-shown" hidden={resultsShown && !phone}>
          {props.searchable && search.поиск && !resultsShown && !phone ? (
            <button type="button" className="settings-to-results" onClick={() => search.открыть(true)}>
              К результатам поиска · {search.result.найдено.length}
            </button>
          ) : null}
          {missing ? (
            <p className="settings-missing" role="status">
              {missing}
            </p>
          ) : null}
          {canGoBack ? (
            <button type="button" className="settings-back" onClick={back}>
              <CaretLeft size={16} weight="bold" aria-hidden="true" />
              <span>{backLabel}</span>
            </button>
          ) : null}
          {head ? (
            <header className="settings-panel-head">
              {head.parent && !phone ? (
                <button type="button" className="settings-path" onClick={back}>
                  {head.parent.title}
                  <CaretRight size={12} aria-hidden="true" />
                </button>
              ) : null}
              <h2 ref={pageTitle} tabIndex={-1}>
                {head.title}
              </h2>
              {head.lead ? <p className={head.leadHidden ? 'sr-only' : 'settings-lead'}>{head.lead}</p> : null}
            </header>
          ) : null}
          <div ref={page} className="settings-page-body" key={active}>
            <SearchHitContext.Provider value={jumpTo}>{props.children}</SearchHitContext.Provider>
          </div>
          {props.плашка}
          </div>
        </div>
      </div>
    </Modal>
  );
}

function RailCount({ count, loaded }: { count: number; loaded: boolean }) {
  const spoken = railCountText(count, loaded);
  if (spoken === null) return null;
  return (
    <span className="settings-rail-count" data-none={count === 0 || undefined}>
      <span aria-hidden="true">{count > 0 ? count : '—'}</span>
      <span className="sr-only">{spoken}</span>
    </span>
  );
}
