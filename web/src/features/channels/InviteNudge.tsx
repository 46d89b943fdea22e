// A short invitation under the voice room the user just entered while they sit there alone: a ring
// runs for 8 s (held while pointed at or focused), then the bar slides out; so it does when someone
// comes in or on "Скрыть", and it is not offered again for that entry.
import { X } from '@phosphor-icons/react';
import { useEffect, useState } from 'react';
import { reducedMotion } from '../../kit/motion';
import { timerDelay } from '../../shared/timerDelay';

export const NUDGE_WINDOW_MS = 30_000;
export const NUDGE_RING_MS = 8000;
export const NUDGE_LEAVE_MS = 280;

// Entries (room and join time) whose nudge has been offered and gone.
const spent = new Set<string>();

export interface NudgeEntry {
  channelId: string;
  joinedAt: number;
}

const keyOf = (entry: NudgeEntry) => `${entry.channelId}:${entry.joinedAt}`;

interface Props {
  /** One entry per mount: the parent keys the nudge by it. */
  entry: NudgeEntry;
  alone: boolean;
  onInvite: (x: number, y: number) => void;
}

export function InviteNudge({ entry, alone, onInvite }: Props) {
  const key = keyOf(entry);
  const [expired, setExpired] = useState(() => spent.has(key) || Date.now() >= entry.joinedAt + NUDGE_WINDOW_MS);
  const [seen, setSeen] = useState(false);
  const [phase, setPhase] = useState<'open' | 'leaving' | 'gone'>('open');
  const [held, setHeld] = useState(false);
  const [run, setRun] = useState(0);
  // Offered while alone within the first 30 s of the entry; once shown it stays until it leaves.
  const visible = phase !== 'gone' && (seen || (alone && !expired));
  if (visible && !seen) setSeen(true);
  if (phase === 'open' && seen && !alone) setPhase('leaving');
  const leave = () => setPhase((now) => (now === 'open' ? 'leaving' : now));

  useEffect(() => {
    if (seen || expired) return;
    const timer = setTimeout(() => setExpired(true), timerDelay(entry.joinedAt + NUDGE_WINDOW_MS - Date.now()));
    return () => clearTimeout(timer);
  }, [seen, expired, entry.joinedAt]);

  // Each run of the ring starts the clock afresh.
  useEffect(() => {
    if (!seen || phase !== 'open' || held) return;
    const timer = setTimeout(() => setPhase('leaving'), NUDGE_RING_MS);
    return () => clearTimeout(timer);
  }, [seen, phase, held, run]);

  useEffect(() => {
    if (phase !== 'leaving') return;
    spent.add(key);
    const timer = setTimeout(() => setPhase('gone'), reducedMotion() ? 0 : NUDGE_LEAVE_MS);
    return () => clearTimeout(timer);
  }, [phase, key]);

  if (!visible) return null;
  const hold = () => setHeld(true);
  const release = () => {
    setHeld(false);
    setRun((count) => count + 1);
  };
  return (
    <div className="invite-nudge" data-leaving={phase === 'leaving' ? 'true' : undefined} onPointerEnter={hold} onPointerLeave={release} onFocus={hold} onBlur={release}>
      <button
        type="button"
        className="invite-nudge-bar"
        onClick={(event) => {
          const rect = event.currentTarget.getBoundingClientRect();
          onInvite(rect.left, rect.bottom + 4);
        }}
      >
        <span key={run} className="invite-nudge-ring" data-held={held ? 'true' : undefined} aria-hidden="true" style={{ animationDuration: `${NUDGE_RING_MS}ms` }} />
        Пригласить в голосовой чат
      </button>
      <button type="button" className="row-tool" aria-label="Скрыть приглашение" data-tip="Скрыть" onClick={leave}>
        <X size={12} aria-hidden="true" />
      </button>
    </div>
  );
}
