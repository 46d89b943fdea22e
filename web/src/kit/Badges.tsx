// Platform badges beside a name, and the one tip that explains a badge: after a short hover, at
// once when a tip was just shown, on focus, pinned by a click; never together with a tooltip.
import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { createPortal } from 'react-dom';
import { create } from 'zustand';
import { badgeFooter, badgeOf, type Badge } from './badgeLook';
import { placeBadgeTip } from './badgeTipPlacement';
import { claimTip, releaseTip } from './tipExclusive';
import './badges.css';

const HOVER_MS = 350;
const WARM_MS = 300;
const FADE_MS = 130;

interface Shown {
  badge: Badge;
  chip: HTMLElement;
  tenure: string | null;
  pinned: boolean;
}

const useBadgeTip = create<{ shown: Shown | null; leaving: (Shown & { at: { left: number; top: number } }) | null }>(() => ({ shown: null, leaving: null }));

let timer: ReturnType<typeof setTimeout> | null = null;
let lastSeen = -Infinity;
const clearTimer = () => {
  if (timer !== null) clearTimeout(timer);
  timer = null;
};

function hideTip(force = false): void {
  clearTimer();
  const { shown } = useBadgeTip.getState();
  if (!shown || (shown.pinned && !force)) return;
  lastSeen = performance.now();
  useBadgeTip.setState({ shown: null });
}
const dismiss = () => hideTip(true);

function showTip(next: Omit<Shown, 'pinned'>, delay: number, pinned = false): void {
  clearTimer();
  const open = () => {
    claimTip('значок', dismiss);
    lastSeen = performance.now();
    useBadgeTip.setState({ shown: { ...next, pinned } });
  };
  if (delay <= 0 || performance.now() - lastSeen < WARM_MS) open();
  else timer = setTimeout(open, delay);
}

/** A badge as a focusable picture with its name and meaning. */
export function BadgeChip({ ключ, size = 15, tenure = null }: { ключ: string; size?: number; tenure?: string | null }) {
  const ref = useRef<HTMLSpanElement>(null);
  const badge = badgeOf(ключ);
  useEffect(() => {
    const element = ref.current;
    if (!element) return;
    // Inside hidden content, or inside a control that names itself otherwise, it takes no focus.
    const host = element.parentElement?.closest('button,a[href],[role="button"],[role="link"]');
    const quiet = !!element.closest('[hidden],[aria-hidden="true"],[inert]') || (!!host && !host.hasAttribute('aria-label') && !host.hasAttribute('aria-labelledby'));
    if (quiet) element.removeAttribute('tabindex');
    else element.tabIndex = 0;
  }, []);
  if (!badge) return null;
  const { Mark } = badge;
  const at = () => ({ badge, chip: ref.current as HTMLElement, tenure });
  const pin = () => {
    const { shown } = useBadgeTip.getState();
    if (shown?.chip === ref.current && shown.pinned) return hideTip(true);
    showTip(at(), 0, true);
  };
  return (
    <span
      ref={ref}
      className="badge-chip"
      role="img"
      aria-label={badge.имя}
      aria-description={tenure ? `${badge.смысл} ${tenure}` : badge.смысл}
      style={{ width: size, height: size, color: badge.тон }}
      onPointerEnter={(event) => event.pointerType !== 'touch' && showTip(at(), HOVER_MS)}
      onPointerLeave={() => hideTip()}
      onFocus={(event) => showTip(at(), event.currentTarget.matches(':focus-visible') ? 0 : HOVER_MS)}
      onBlur={() => hideTip(true)}
      onClick={(event) => {
        event.stopPropagation();
        pin();
      }}
      onKeyDown={(event: KeyboardEvent) => {
        if (event.key !== 'Enter' && event.key !== ' ') return;
        event.preventDefault();
        pin();
      }}
    >
      <Mark size={size} weight="fill" aria-hidden="true" />
    </span>
  );
}

/** The badges of a person or a server, in the order the shared rules give. */
export function BadgeRow({ keys, size = 15, tenure = null }: { keys: readonly string[]; size?: number; tenure?: string | null }) {
  if (keys.length === 0) return null;
  return (
    <span className="badge-row">
      {keys.map((key) => (
        <BadgeChip key={key} ключ={key} size={size} tenure={key === 'подписчик' ? tenure : null} />
      ))}
    </span>
  );
}

function TipBody({ shown }: { shown: Shown }) {
  const { badge } = shown;
  const { Mark } = badge;
  return (
    <>
      <span className="badge-tip-mark" style={{ color: badge.тон }} aria-hidden="true">
        <Mark size={56} weight="fill" />
      </span>
      <strong className="badge-tip-name">{badge.имя}</strong>
      <span className="badge-tip-meaning">{badge.смысл}</span>
      {shown.tenure ? <span className="badge-tip-tenure">{shown.tenure}</span> : null}
      <span className="badge-tip-footer">{badgeFooter(badge)}</span>
    </>
  );
}

/** One per page. */
export function BadgeTipHost() {
  const { shown, leaving } = useBadgeTip();
  const tip = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<ReturnType<typeof placeBadgeTip> | null>(null);

  useLayoutEffect(() => {
    if (!shown || !tip.current) return;
    setPlace(placeBadgeTip(shown.chip.getBoundingClientRect(), { width: tip.current.offsetWidth, height: tip.current.offsetHeight }, { width: window.innerWidth, height: window.innerHeight }));
  }, [shown]);

  useEffect(() => {
    if (!shown) return;
    const element = tip.current;
    const close = () => hideTip(true);
    const outside = (event: PointerEvent) => !shown.chip.contains(event.target as Node) && close();
    const onKey = (event: globalThis.KeyboardEvent) => event.key === 'Escape' && close();
    window.addEventListener('scroll', close, true);
    window.addEventListener('resize', close);
    window.addEventListener('popstate', close);
    document.addEventListener('pointerdown', outside, true);
    document.addEventListener('keydown', onKey, true);
    return () => {
      window.removeEventListener('scroll', close, true);
      window.removeEventListener('resize', close);
      window.removeEventListener('popstate', close);
      document.removeEventListener('pointerdown', outside, true);
      document.removeEventListener('keydown', onKey, true);
      releaseTip('значок', dismiss);
      // The closing tip leaves a copy that fades out.
      const at = element ? { left: element.offsetLeft, top: element.offsetTop } : null;
      if (at) useBadgeTip.setState({ leaving: { ...shown, at } });
    };
  }, [shown]);

  useEffect(() => {
    if (!leaving) return;
    const fade = setTimeout(() => useBadgeTip.setState({ leaving: null }), FADE_MS);
    return () => clearTimeout(fade);
  }, [leaving]);

  const current = shown && place ? place : null;
  return createPortal(
    <>
      {shown ? (
        <div
          ref={tip}
          className="badge-tip"
          role="tooltip"
          data-side={current?.side}
          style={{ left: current?.left ?? 0, top: current?.top ?? 0, visibility: current ? 'visible' : 'hidden', ['--arrow-x' as string]: `${current?.arrowX ?? 0}px` }}
        >
          <TipBody shown={shown} />
        </div>
      ) : null}
      {leaving && !shown ? (
        <div className="badge-tip" data-leaving="" aria-hidden="true" style={{ left: leaving.at.left, top: leaving.at.top }}>
          <TipBody shown={leaving} />
        </div>
      ) : null}
    </>,
    document.body,
  );
}
