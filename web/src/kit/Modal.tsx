// The window every dialog of the page is built on: scrim, head, body and foot, one Escape layer and
// one focus trap, an animated close the owner decides on.
import './kit.css';
import { X } from '@phosphor-icons/react';
import { useEffect, useId, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { focusableIn, inPopoverLayer, pushFocusTrap, pushLayer, type Release, type TrapRelease } from './layers';
import { reducedMotion } from './motion';
import { entranceOffset } from './scrimMark';
import { watchScrollEdges } from './scrollEdges';
import { attachSheetPull } from './sheetGestures';
import { focusAfterStep, playStepMorph, snapshotStep, type StepSnapshot } from './stepMorph';

export interface ModalProps {
  title: string;
  onClose: () => void;
  children: ReactNode;
  подпись?: string;
  размер?: 'md';
  wide?: boolean;
  tall?: boolean;
  шапкаПоЦентру?: boolean;
  безШапки?: boolean;
  className?: string;
  bodyClass?: string;
  footer?: ReactNode;
  чертаНадПодвалом?: boolean;
  portalRoot?: HTMLElement | null;
  можноЗакрыть?: () => boolean;
  переходНеЗакрывает?: boolean;
  дрожь?: number;
  фокусСначала?: 'поле' | 'вкладка' | 'выбор' | 'закрыть' | 'заголовок';
  вернутьФокус?: HTMLElement | null;
  запаснойФокус?: HTMLElement | (() => HTMLElement | null) | null;
  поднять?: unknown;
  шаг?: number;
  витрина?: boolean;
  декоративныйФон?: ReactNode;
}

// The settings window and the profile editor are too tall to be pulled away.
const NO_PULL_CLASSES = ['settings-modal', 'profile-editor'];

const CLOSE_MS = 200;
const REASSERT_MS = [150, 400, 800];

function firstFocus(card: HTMLElement, mode: ModalProps['фокусСначала']): HTMLElement | null {
  const pick = (selector: string) => card.querySelector<HTMLElement>(selector);
  if (mode === 'вкладка') return pick('[role="tab"][aria-selected="true"]');
  if (mode === 'выбор') return pick('[role="radio"][aria-checked="true"],input[type="radio"]:checked');
  if (mode === 'закрыть') return pick('.modal-close');
  if (mode === 'заголовок') return pick('.modal-head h3');
  const body = card.querySelector<HTMLElement>('.modal-body');
  const foot = card.querySelector<HTMLElement>('.modal-foot');
  return (
    body?.querySelector<HTMLElement>('input:not([type="checkbox"]):not([type="radio"]):not([disabled]),textarea:not([disabled])') ??
    (body ? focusableIn(body)[0] : null) ??
    foot?.querySelector<HTMLElement>('.primary:not(:disabled),.danger:not(:disabled)') ??
    (foot ? focusableIn(foot)[0] : null) ??
    focusableIn(card)[0] ??
    null
  );
}

export function Modal(props: ModalProps) {
  const { title, children, footer, подпись, безШапки = false } = props;
  const cardRef = useRef<HTMLDivElement>(null);
  const scrimRef = useRef<HTMLDivElement>(null);
  const [closing, setClosing] = useState(false);
  // A loader shown just before carries on into the card's entrance.
  const [entrance] = useState(entranceOffset);
  const latest = useRef(props);
  useLayoutEffect(() => {
    latest.current = props;
  });
  const headingId = useId();
  const descriptionId = useId();
  const layer = useRef<Release | null>(null);
  const trap = useRef<TrapRelease | null>(null);
  const closeTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const requestClose = useRef((): boolean => {
    const current = latest.current;
    if (current.можноЗакрыть && !current.можноЗакрыть()) return false;
    if (closeTimer.current !== null) return true;
    if (reducedMotion()) {
      current.onClose();
      return true;
    }
    setClosing(true);
    closeTimer.current = setTimeout(() => latest.current.onClose(), CLOSE_MS);
    return true;
  });

  useEffect(() => {
    const cardElement = cardRef.current;
    const opener = document.activeElement instanceof HTMLElement && !cardElement?.contains(document.activeElement) ? document.activeElement : null;
    layer.current = pushLayer(() => requestClose.current(), { приПереходе: latest.current.переходНеЗакрывает ? 'оставить' : undefined });
    trap.current = pushFocusTrap(() => cardRef.current);
    const focus = () => {
      const card = cardRef.current;
      if (!card) return;
      const active = document.activeElement;
      if (active && (card.contains(active) || inPopoverLayer(active))) return;
      if (!trap.current?.isTop()) return;
      firstFocus(card, latest.current.фокусСначала)?.focus();
    };
    focus();
    const timers = REASSERT_MS.map((ms) => setTimeout(focus, ms));
    const edges = cardElement ? watchScrollEdges(cardElement) : () => undefined;
    const pullable = cardElement && !latest.current.витрина && !NO_PULL_CLASSES.some((name) => (latest.current.className ?? '').split(' ').includes(name));
    const pull = pullable ? attachSheetPull(cardElement, () => requestClose.current()) : () => undefined;
    return () => {
      edges();
      pull();
      timers.forEach(clearTimeout);
      if (closeTimer.current !== null) clearTimeout(closeTimer.current);
      const wasTop = trap.current?.isTop() ?? false;
      layer.current?.();
      trap.current?.();
      const active = document.activeElement;
      if (wasTop && (active === null || active === document.body || cardElement?.contains(active))) {
        const fallback = latest.current.запаснойФокус;
        const target = (opener?.isConnected ? opener : null) ?? latest.current.вернутьФокус ?? (typeof fallback === 'function' ? fallback() : fallback);
        target?.focus();
      }
    };
  }, []);

  useEffect(() => {
    if (props.поднять === undefined) return;
    const scrim = scrimRef.current;
    if (scrim?.parentElement) scrim.parentElement.appendChild(scrim);
    layer.current?.поднять();
    trap.current?.поднять();
  }, [props.поднять]);

  // Multi-step windows keep a still copy of their last step, so that a step change can morph from it.
  const lastStep = useRef<{ шаг: number; snapshot: StepSnapshot | null } | null>(null);
  const [announced, setAnnounced] = useState('');
  useLayoutEffect(() => {
    const card = cardRef.current;
    const step = props.шаг;
    if (!card || step === undefined) return;
    const previous = lastStep.current;
    if (previous && previous.шаг !== step && previous.snapshot) {
      playStepMorph(card, previous.snapshot, step > previous.шаг);
      focusAfterStep(card);
    }
    lastStep.current = { шаг: step, snapshot: snapshotStep(card) };
  });
  useEffect(() => {
    if (props.шаг === undefined) return;
    const timer = setTimeout(() => setAnnounced(`Шаг ${props.шаг}`), 0);
    return () => clearTimeout(timer);
  }, [props.шаг]);

  const shake = props.дрожь ? (props.дрожь % 2 === 1 ? 'a' : 'b') : undefined;
  const classes = ['modal', props.размер === 'md' ? 'modal-md' : '', props.wide ? 'modal-wide' : '', props.tall ? 'modal-tall' : '', props.витрина ? 'modal-showcase' : '', props.className ?? '']
    .filter(Boolean)
    .join(' ');
  const root = props.portalRoot?.isConnected ? props.portalRoot : document.body;
  return createPortal(
    <div
      ref={scrimRef}
      className="modal-scrim"
      data-closing={closing ? '' : undefined}
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) requestClose.current();
      }}
    >
      <div
        ref={cardRef}
        className={classes}
        role="dialog"
        aria-modal="true"
        aria-labelledby={headingId}
        aria-describedby={подпись ? descriptionId : undefined}
        data-closing={closing ? '' : undefined}
        data-shake={shake}
        data-decor={props.декоративныйФон ? '' : undefined}
        style={entrance > 0 ? { animationDelay: `-${entrance}ms` } : undefined}
      >
        {props.декоративныйФон ? (
          <div className="modal-decor" inert aria-hidden="true">
            {props.декоративныйФон}
          </div>
        ) : null}
        <div className={`modal-head${props.шапкаПоЦентру ? ' centred' : ''}${безШапки ? ' sr-only' : ''}`}>
          <h3 id={headingId} tabIndex={-1}>
            {title}
          </h3>
          {подпись ? (
            <p className="modal-subtitle" id={descriptionId}>
              {подпись}
            </p>
          ) : null}
          <button type="button" className="modal-close icon-button" aria-label="Закрыть" onClick={() => requestClose.current()}>
            <X size={18} weight="bold" />
          </button>
        </div>
        <div className={`modal-body${footer ? ' has-foot' : ''}${props.bodyClass ? ` ${props.bodyClass}` : ''}`}>{children}</div>
        {footer ? <div className={`modal-foot${props.чертаНадПодвалом ? ' modal-foot-line' : ''}`}>{footer}</div> : null}
        {props.шаг !== undefined ? (
          <span className="sr-only" aria-live="polite">
            {announced}
          </span>
        ) : null}
      </div>
    </div>,
    root,
  );
}
