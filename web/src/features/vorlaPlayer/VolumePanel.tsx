// The music volume: an opener with the level, and a panel with the mute switch and a slider that
// keys and the wheel move; it closes a moment after the pointer and focus leave, or on Escape.
import { useEffect, useRef, useState, type KeyboardEvent, type ReactNode, type WheelEvent } from 'react';
import * as media from '../../store/media';

const KEY_STEPS: Record<string, number> = { ArrowUp: 0.05, ArrowRight: 0.05, ArrowDown: -0.05, ArrowLeft: -0.05, PageUp: 0.1, PageDown: -0.1 };
const WHEEL_STEP = 0.04;
const LEAVE_MS = 1600;
const LEAVE_NO_HOVER_MS = 3000;

/** Some mobile browsers ignore an element's volume; the panel shows only where it holds. */
function volumeSettable(): boolean {
  if (typeof Audio === 'undefined') return false;
  const probe = new Audio();
  probe.volume = 0.5;
  return probe.volume === 0.5;
}
let settable: boolean | null = null;

const round = (level: number) => Math.round(Math.min(1, Math.max(0, level)) * 100) / 100;
const setLevel = (level: number) => media.setVolume(round(level), round(level) === 0);
const levelText = (level: number) => (level === 0 ? 'без звука' : `${Math.round(level * 100)} %`);

export function VolumePanel({ icon, mutedIcon }: { icon: ReactNode; mutedIcon: ReactNode }) {
  const volume = media.useMediaPlayer((state) => state.volume);
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLSpanElement>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => void (timer.current && clearTimeout(timer.current)), []);
  settable ??= volumeSettable();
  if (!settable) return null;
  const level = volume.тихо ? 0 : volume.уровень;
  const hold = () => void (timer.current && clearTimeout(timer.current));
  const leave = () => {
    hold();
    const hover = typeof matchMedia === 'function' && matchMedia('(hover: hover)').matches;
    timer.current = setTimeout(() => {
      if (!box.current?.contains(document.activeElement)) setOpen(false);
    }, hover ? LEAVE_MS : LEAVE_NO_HOVER_MS);
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Escape') {
      event.stopPropagation();
      return setOpen(false);
    }
    const to = event.key === 'Home' ? 0 : event.key === 'End' ? 1 : KEY_STEPS[event.key] !== undefined ? level + KEY_STEPS[event.key] : null;
    if (to === null || !(event.target instanceof HTMLInputElement)) return;
    event.preventDefault();
    setLevel(to);
  };
  const onWheel = (event: WheelEvent) => {
    const steps = Math.max(1, Math.round(Math.abs(event.deltaY) / 100));
    setLevel(level + (event.deltaY < 0 ? 1 : -1) * steps * WHEEL_STEP);
  };
  return (
    <span ref={box} className="vorla-volume" onPointerEnter={hold} onPointerLeave={leave} onFocus={hold} onBlur={leave} onKeyDown={onKeyDown}>
      <button type="button" aria-expanded={open} aria-label={open ? 'Скрыть громкость' : `Громкость музыки: ${levelText(level)}`} onClick={() => setOpen(!open)}>
        {level === 0 ? mutedIcon : icon}
      </button>
      {open ? (
        <span className="vorla-volume-panel" role="group" aria-label="Громкость музыки">
          <button type="button" aria-pressed={level === 0} onClick={media.toggleMute}>
            {level === 0 ? 'Включить звук' : 'Без звука'}
          </button>
          <input
            type="range"
            min={0}
            max={100}
            step={1}
            value={Math.round(level * 100)}
            aria-label="Громкость музыки"
            aria-valuetext={level === 0 ? 'Без звука' : `${Math.round(level * 100)} %`}
            onWheel={onWheel}
            onChange={(event) => setLevel(Number(event.target.value) / 100)}
          />
        </span>
      ) : null}
    </span>
  );
}
