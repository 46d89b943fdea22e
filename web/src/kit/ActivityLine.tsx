// The line under a name that says what the person is doing, with "+n" for the rest and a popover
// listing everything.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { activityLine, type ActivityEntry } from './activities';
import { pushLayer } from './layers';
import './activity.css';

interface Props {
  activities: readonly ActivityEntry[];
  custom?: { text: string; emoji?: string | null } | null;
  onVoiceClick?: (channelId: string) => void;
}

const HOVER_MS = 240;
const WARM_MS = 400;
const GAP = 6;
const EDGE = 8;
let closedAt = -Infinity;

function Entry({ entry, onVoiceClick }: { entry: ActivityEntry; onVoiceClick?: (channelId: string) => void }) {
  const text = (
    <>
      {entry.kind === 'custom' && entry.emoji ? <span className="activity-emoji">{entry.emoji}</span> : null}
      {entry.label}
    </>
  );
  if (entry.kind === 'voice' && entry.channelId && onVoiceClick) {
    const channelId = entry.channelId;
    return (
      <button type="button" className="activity-entry activity-voice" onClick={() => onVoiceClick(channelId)}>
        {text}
      </button>
    );
  }
  return <span className={`activity-entry activity-${entry.kind}`}>{text}</span>;
}

function Popover({ line, entries, onClose }: { line: HTMLElement; entries: ActivityEntry[]; onClose: () => void }) {
  const box = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<{ left: number; top: number } | null>(null);
  useLayoutEffect(() => {
    const element = box.current;
    if (!element) return;
    const rect = line.getBoundingClientRect();
    const below = rect.bottom + GAP;
    const top = below + element.offsetHeight <= window.innerHeight - EDGE ? below : Math.max(EDGE, rect.top - GAP - element.offsetHeight);
    setPlace({ top, left: Math.max(EDGE, Math.min(rect.left, window.innerWidth - EDGE - element.offsetWidth)) });
  }, [line]);
  useEffect(() => {
    const release = pushLayer(onClose);
    const onScroll = (event: Event) => (event.target as Node).contains?.(line) && onClose();
    window.addEventListener('scroll', onScroll, true);
    return () => {
      release();
      window.removeEventListener('scroll', onScroll, true);
      closedAt = performance.now();
    };
  }, [line, onClose]);
  return createPortal(
    <div ref={box} className="activity-popover" role="dialog" aria-label="Чем занимается" data-popover-layer="true" style={{ left: place?.left ?? 0, top: place?.top ?? 0, visibility: place ? 'visible' : 'hidden' }}>
      <strong className="activity-popover-title">Чем занимается</strong>
      <ul>
        {entries.map((entry, index) => (
          <li key={`${entry.kind}-${index}`}>
            <Entry entry={entry} />
          </li>
        ))}
      </ul>
    </div>,
    document.body,
  );
}

export function ActivityLine({ activities, custom = null, onVoiceClick }: Props) {
  const [line, setLine] = useState<HTMLSpanElement | null>(null);
  const [open, setOpen] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const { shown, hidden, more } = activityLine(activities, custom);
  const all = [...shown, ...hidden];
  useEffect(() => () => void (timer.current !== null && clearTimeout(timer.current)), []);
  if (shown.length === 0) return null;
  const cancel = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  };
  const openSoon = (instant: boolean) => {
    cancel();
    if (instant || performance.now() - closedAt < WARM_MS) return setOpen(true);
    timer.current = setTimeout(() => setOpen(true), HOVER_MS);
  };
  const close = () => {
    cancel();
    setOpen(false);
  };
  return (
    <span
      ref={setLine}
      className="activity-line"
      onPointerEnter={(event) => event.pointerType !== 'touch' && openSoon(false)}
      onPointerLeave={close}
      onFocus={(event) => event.target.matches(':focus-visible') && openSoon(true)}
      onBlur={close}
    >
      {shown.map((entry, index) => (
        <span key={`${entry.kind}-${index}`} className="activity-part">
          {index > 0 ? <span className="activity-dot" aria-hidden="true">•</span> : null}
          <Entry entry={entry} onVoiceClick={onVoiceClick} />
        </span>
      ))}
      {hidden.length > 0 ? (
        <span className="activity-more" tabIndex={0}>
          <span aria-hidden="true">+{hidden.length}</span>
          <span className="sr-only">{more}</span>
        </span>
      ) : null}
      {open && line ? <Popover line={line} entries={all} onClose={close} /> : null}
    </span>
  );
}
