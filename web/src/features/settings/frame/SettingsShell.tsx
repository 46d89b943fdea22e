// The frame of every settings-like dialog: a navigation rail beside one page; on phones a list
// screen and a page screen. Page changes and closing ask the dialog's guards first.
import { CaretLeft, CaretRight } from '@phosphor-icons/react';
import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { pushLayer } from '../../../kit/layers';
import { Modal } from '../../../kit/Modal';
import { useNarrow } from '../../../kit/narrow';
import { attachEdgeSwipe } from '../../../kit/sheetGestures';
import { tabListProps, tabProps } from '../../../kit/rovingFocus';
import { collectAnchors, currentAnchor, type Anchor } from './anchors';
import './settingsShell.css';

export interface SettingsNavItem {
  id: string;
  label: string;
  icon: ReactNode;
  badge?: number;
  тревога?: string;
  parent?: string;
  hints?: readonly string[];
}

export interface SettingsNavGroup {
  group: string;
  items: readonly SettingsNavItem[];
}

export interface SettingsPageHead {
  title: string;
  lead?: string;
  leadHidden?: boolean;
  parent?: { id: string; title: string };
}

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

  // A new lift token brings the frame back to its first screen.
  const [seenLift, setSeenLift] = useState(props.поднять);
  if (seenLift !== props.поднять) {
    setSeenLift(props.поднять);
    setScreen(startScreen());
  }

  const guardClose = () => (можноЗакрыть ? можноЗакрыть() : true);

  const choose = (id: string) => {
    if (id === active) {
      if (phone) setScreen('страница');
      return;
    }
    const allowed = можноПерейти ? можноПерейти(id) : guardClose();
    if (!allowed) return;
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
  };
  // A parent page's anchor chosen from its sub-page: back to the parent, at that heading.
  const toParentAnchor = (index: number) => {
    if (!activeItem?.parent || !guardClose()) return;
    jumpOnArrival.current = index;
    setDirection('назад');
    onSelect(activeItem.parent);
  };
  const canGoBack = shownScreen === 'страница' && (!!head?.parent || listAllowed);
  const backLabel = head?.parent ? `Назад: ${head.parent.title}` : `Назад: ${title}`;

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
    if (!request) return;
    const anchor = collectAnchors(page.current ?? document.createElement('div')).find((item) => item.подпись === request.подпись);
    if (!anchor) return;
    scrollToHeading(scroller.current, anchor.id, request.фокус);
    pinned.current = true;
    // A new `n` repeats the same request.
  }, [requestNumber]);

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
      фокусСначала={phone ? 'заголовок' : 'вкладка'}
      className={`settings-modal settings-${вид === 'сервер' ? 'guild' : 'user'}`}
      bodyClass="settings-body"
      footer={shownScreen === 'список' ? undefined : props.footer}
    >
      <div className="settings-frame" data-screen={phone ? shownScreen : undefined} data-direction={direction} inert={занят || undefined} aria-busy={занят || undefined}>
        <nav ref={rail} className="settings-rail" aria-label={title} hidden={phone && shownScreen === 'страница'} onKeyDown={railKeys}>
          {props.railHead}
          <div {...tabListProps(title)} aria-orientation="vertical" className="settings-rail-tabs">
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
            {props.children}
          </div>
          {props.плашка}
        </div>
      </div>
    </Modal>
  );
}
