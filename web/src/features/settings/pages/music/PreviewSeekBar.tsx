// The preview's position: extrapolated while playing, redrawn each frame (once a second with reduced
// motion, never while off screen or hidden); a range that seeks on release when the player allows it.
import { useEffect, useState } from 'react';
import { reducedMotion } from '../../../../kit/motion';
import type { PreviewTrack } from './previewLimits';

export const clockText = (ms: number): string => {
  const seconds = Math.floor(Math.max(0, ms) / 1000);
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
};

export function livePosition(track: PreviewTrack, playing: boolean, now: number): number {
  const moved = playing ? (now - track.receivedAt) * track.rate : 0;
  return Math.min(track.durationMs, Math.max(0, track.positionMs + moved));
}

function useLiveNow(live: boolean, element: HTMLElement | null): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (!live) return;
    let visible = true;
    const observer = typeof IntersectionObserver === 'undefined' || !element ? null : new IntersectionObserver((entries) => (visible = entries.some((entry) => entry.isIntersecting)));
    if (observer && element) observer.observe(element);
    const tick = () => visible && document.visibilityState !== 'hidden' && setNow(Date.now());
    if (reducedMotion()) {
      const timer = setInterval(tick, 1000);
      return () => (clearInterval(timer), observer?.disconnect());
    }
    let frame = requestAnimationFrame(function step() {
      tick();
      frame = requestAnimationFrame(step);
    });
    return () => (cancelAnimationFrame(frame), observer?.disconnect());
  }, [live, element]);
  return now;
}

const SEEK_KEYS = new Set(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End', 'PageUp', 'PageDown']);

export function PreviewSeekBar(props: { track: PreviewTrack; playing: boolean; canSeek: boolean; frameRevision: number | null; onSeek: (positionMs: number, startedOn: number | null) => void }) {
  const { track, playing, canSeek, frameRevision, onSeek } = props;
  const [element, setElement] = useState<HTMLDivElement | null>(null);
  const [gesture, setGesture] = useState<{ value: number; startedOn: number | null } | null>(null);
  const now = useLiveNow(playing && gesture === null, element);
  const position = gesture?.value ?? livePosition(track, playing, now);
  const valueText = `${clockText(position)} из ${clockText(track.durationMs)}`;
  const release = () => {
    if (gesture) onSeek(gesture.value, gesture.startedOn);
    setGesture(null);
  };
  return (
    <div className="music-seek" ref={setElement}>
      <span>{clockText(position)}</span>
      {canSeek ? (
        <input
          type="range"
          aria-label="Позиция в треке"
          aria-valuetext={valueText}
          min={0}
          max={track.durationMs}
          step={1000}
          value={position}
          onPointerDown={() => setGesture({ value: position, startedOn: frameRevision })}
          onKeyDown={(event) => {
            if (SEEK_KEYS.has(event.key) && !event.repeat && gesture === null) setGesture({ value: position, startedOn: frameRevision });
          }}
          onChange={(event) => setGesture((now) => ({ value: Number(event.target.value), startedOn: now?.startedOn ?? frameRevision }))}
          onPointerUp={release}
          onKeyUp={(event) => SEEK_KEYS.has(event.key) && release()}
          onPointerCancel={() => setGesture(null)}
          onLostPointerCapture={() => setGesture(null)}
          onBlur={() => setGesture(null)}
        />
      ) : (
        <div className="music-progress" role="progressbar" aria-label="Позиция в треке" aria-valuemin={0} aria-valuemax={track.durationMs} aria-valuenow={Math.round(position)} aria-valuetext={valueText}>
          <i style={{ width: `${track.durationMs > 0 ? (position / track.durationMs) * 100 : 0}%` }} />
        </div>
      )}
      <span>{clockText(track.durationMs)}</span>
    </div>
  );
}
