// The voice bar's explanatory cards over the noise-suppression switch and the short-path plate, with
// their live microphone gauge and path gauge, and the hover and focus rules that show them.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type FocusEvent, type PointerEvent, type RefObject } from 'react';
import { createPortal } from 'react-dom';
import { useShallow } from 'zustand/react/shallow';
import { rectOf, type Rect } from '../../kit/placement';
import { useFrameTicks } from '../../kit/useFrameTicks';
import { boxPossible, denoiseOn, modelPath, useVoice, type Denoiser } from '../../store/voice';
import { cardPlace, denoiseCard, shortPathCard } from './voiceCards';
import { shortPathState } from './voiceBarText';

export type Feature = 'denoise' | 'shortpath';

const HOVER_MS = 240;
const SWITCH_MS = 400;
const METER_GAP_MS = 32;
const METER_GAIN = 3.2;

export const CARD_ID: Record<Feature, string> = { denoise: 'voice-card-denoise', shortpath: 'voice-card-shortpath' };

function showLevel(element: HTMLElement | null, level: number): void {
  if (!element) return;
  const shown = Math.min(1, Math.max(0, level * METER_GAIN));
  element.style.setProperty('--level', String(shown));
  element.setAttribute('aria-valuenow', String(Math.round(shown * 100)));
}

function Meter({ label, meter }: { label: string; meter: RefObject<HTMLSpanElement | null> }) {
  return (
    <div className="voice-gauge-row">
      <span>{label}</span>
      <span ref={meter} className="voice-gauge-bar" role="meter" aria-label={label} aria-valuemin={0} aria-valuemax={100} aria-valuenow={0} />
    </div>
  );
}

/** The microphone's input and what the others get, live. */
export function MicLevelGauge({ выключен }: { выключен: boolean }) {
  const input = useRef<HTMLSpanElement>(null);
  const output = useRef<HTMLSpanElement>(null);
  useFrameTicks(
    METER_GAP_MS,
    () => {
      const voice = useVoice.getState();
      showLevel(input.current, voice.micInLevel());
      showLevel(output.current, voice.micOutLevel());
    },
    !выключен,
  );
  if (выключен) return <p className="voice-gauge-off">Микрофон выключен</p>;
  return (
    <div className="voice-gauge">
      <Meter label="Микрофон" meter={input} />
      <Meter label="Собеседникам" meter={output} />
    </div>
  );
}

/** The estimated delay of the usual and the short path, the current one marked. */
export function MicPathGauge({ обычный, короткий, сейчас }: { обычный: number; короткий: number; сейчас: 'обычный' | 'короткий' }) {
  const longest = Math.max(обычный, короткий, 1);
  const row = (name: 'обычный' | 'короткий', label: string, ms: number) => (
    <div className="voice-gauge-row" data-now={сейчас === name ? '' : undefined}>
      <span>{`${label}${сейчас === name ? ' (сейчас)' : ''}`}</span>
      <span className="voice-gauge-bar" style={{ ['--level' as string]: ms / longest }} aria-hidden="true" />
      <span className="voice-gauge-ms">{`+${ms} мс`}</span>
    </div>
  );
  return (
    <div className="voice-gauge">
      {row('обычный', 'Обычный', обычный)}
      {row('короткий', 'Короткий', короткий)}
    </div>
  );
}

function useCardFacts() {
  return useVoice(
    useShallow((state) => ({
      connected: state.connected,
      denoiser: state.denoiser as Denoiser,
      running: state.шумодавСейчас,
      busy: state.denoiseBusy,
      gateOn: state.gateOn,
      micBoost: state.micBoost,
      shortMicPath: state.shortMicPath,
      micPath: state.micPath,
      selfMuted: state.selfMuted,
    })),
  );
}

const popoverRects = (): Rect[] =>
  [...document.querySelectorAll<HTMLElement>('[data-popover-layer]')].map(rectOf);

/** `x` and `y`: the middle of the control's top edge. */
export function VoiceFeatureCard({ feature, x, y, мгновенно }: { feature: Feature; x: number; y: number; мгновенно: boolean }) {
  const facts = useCardFacts();
  const box = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<{ left: number; top: number } | null | undefined>(undefined);
  useLayoutEffect(() => {
    const measure = () => {
      const element = box.current;
      if (!element) return;
      setPlace(cardPlace({ left: x, top: y, width: 0, height: 0 }, { width: element.offsetWidth, height: element.offsetHeight }, { width: window.innerWidth, height: window.innerHeight }, popoverRects()));
    };
    measure();
    window.addEventListener('resize', measure);
    return () => window.removeEventListener('resize', measure);
  }, [x, y]);

  const path = modelPath(facts, boxPossible());
  const plate = shortPathState(facts, boxPossible());
  let body;
  if (feature === 'denoise') {
    const card = denoiseCard(facts, path);
    body = (
      <>
        <h3 className="voice-card-title">Шумоподавление</h3>
        <p className="voice-card-state">
          <b data-on={denoiseOn(facts.denoiser) ? '' : undefined}>{card.state}</b> · {card.detail}
        </p>
        <p>{card.text}</p>
        <MicLevelGauge выключен={facts.selfMuted} />
        {card.cost ? <p className="voice-card-cost">{card.cost}</p> : null}
        <p className="voice-card-foot">{card.foot}</p>
      </>
    );
  } else {
    if (!plate) return null;
    const card = shortPathCard(facts, plate);
    body = (
      <>
        <h3 className="voice-card-title">Короткий путь микрофона</h3>
        <p className="voice-card-state">
          <b data-on={plate === 'on' ? '' : undefined}>{card.state}</b>
        </p>
        <p>{card.text}</p>
        <MicPathGauge обычный={card.обычный} короткий={card.короткий} сейчас={card.сейчас} />
        <p className="voice-card-note">{card.note}</p>
        <p className="voice-card-foot">{card.foot}</p>
      </>
    );
  }
  return createPortal(
    <div
      ref={box}
      id={CARD_ID[feature]}
      role="tooltip"
      className="voice-card"
      data-feature={feature}
      data-instant={мгновенно ? '' : undefined}
      data-place={place === null ? 'none' : undefined}
      style={place ? { left: place.left, top: place.top } : { left: 0, top: 0, visibility: 'hidden' }}
    >
      {body}
    </div>,
    document.body,
  );
}

export interface ShownCard {
  feature: Feature;
  x: number;
  y: number;
  мгновенно: boolean;
}

const focusVisible = (element: Element): boolean => {
  try {
    return element.matches(':focus-visible');
  } catch {
    return false;
  }
};

/** Hover (not by touch) shows a card after 240 ms, at once right after another closed; visible focus shows it at once. */
export function useFeatureCards() {
  const [shown, setShown] = useState<ShownCard | null>(null);
  const open = useRef<ShownCard | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const closedAt = useRef(-Infinity);
  const cancel = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  };
  const showAt = (feature: Feature, element: Element, мгновенно: boolean) => {
    const box = element.getBoundingClientRect();
    open.current = { feature, x: box.left + box.width / 2, y: box.top, мгновенно };
    setShown(open.current);
  };
  const close = useCallback((feature?: Feature) => {
    if (feature && open.current?.feature !== feature) return;
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
    if (open.current) closedAt.current = Date.now();
    open.current = null;
    setShown(null);
  }, []);
  useEffect(() => () => cancel(), []);
  const handlers = (feature: Feature) => ({
    'aria-describedby': shown?.feature === feature ? CARD_ID[feature] : undefined,
    onPointerEnter(event: PointerEvent<HTMLElement>) {
      if (event.pointerType === 'touch') return;
      cancel();
      const element = event.currentTarget;
      if (Date.now() - closedAt.current < SWITCH_MS) showAt(feature, element, true);
      else timer.current = setTimeout(() => showAt(feature, element, false), HOVER_MS);
    },
    onPointerLeave: () => close(),
    onFocus(event: FocusEvent<HTMLElement>) {
      if (!focusVisible(event.currentTarget)) return;
      cancel();
      showAt(feature, event.currentTarget, true);
    },
    onBlur: () => close(),
  });
  return { shown, handlers, close };
}
