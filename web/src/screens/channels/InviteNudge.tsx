// A short invitation under the voice room the user just entered while they sit there alone: a ring
// runs for 8 s (held while pointed at or focused), then the bar slides out; so it does when someone
// comes in or on "Скрыть", and it is not offered again for that entry.
import { X } from '@phosphor-icons/react';
import { useCallback, useEffect, useState } from 'react';
import { reducedMotion } from '../../kit/motion';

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
  entry: NudgeEntry;
  alone: boolean;
  onInvite: (x: number, y: number) => void;
}

export function InviteNudge({ entry, alone, onInvite }: Props) {
  const key = keyOf(entry);
  const [phase, setPhase] = useState<{ key: string; is: 'waiting' | 'shown' | 'leaving' | 'gone' }>(() => ({ key, is: spent.has(key) ? 'gone' : 'waiting' }));
  const [held, setHeld] = useState(false);
  const [run, setRun] = useState(0);
  const current = phase.key === key ? phase.is : spent.has(key) ? 'gone' : 'waiting';
  if (phase.key !== key) setPhase({ key, is: current });

  const leave = useCallback(() => setPhase((state) => (state.key === key && state.is === 'shown' ? { key, is: 'leaving' } : state)), [key]);

  // Offered only while alone within the first 30 s of the entry.
  useEffect(() => {
    if (current !== 'waiting') return;
    const left = entry.joinedAt + NUDGE_WINDOW_MS - Date.now();
    if (left <= 0) {
      spent.add(key);
      return setPhase({ key, is: 'gone' });
    }
    if (alone) return setPhase({ key, is: 'shown' });
    const timer = setTimeout(() => {
      spent.add(key);
      setPhase({ key, is: 'gone' });
    }, left);
    return () => clearTimeout(timer);
  }, [current, alone, key, entry.joinedAt]);

  useEffect(() => {
    if (current === 'shown' && !alone) leave();
  }, [current, alone, leave]);

  // Each run of the ring starts the clock afresh.
  useEffect(() => {
    if (current !== 'shown' || held) return;
    const timer = setTimeout(leave, NUDGE_RING_MS);
    return () => clearTimeout(timer);
  }, [current, held, run, leave]);

  useEffect(() => {
    if (current !== 'leaving') return;
    spent.add(key);
    const timer = setTimeout(() => setPhase({ key, is: 'gone' }), reducedMotion() ? 0 : NUDGE_LEAVE_MS);
    return () => clearTimeout(timer);
  }, [current, key]);

  if (current !== 'shown' && current !== 'leaving') return null;
  const hold = () => setHeld(true);
  const release = () => {
    setHeld(false);
    setRun((count) => count + 1);
  };
  return (
    <div className="invite-nudge" data-leaving={current === 'leaving' ? 'true' : undefined} onPointerEnter={hold} onPointerLeave={release} onFocus={hold} onBlur={release}>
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
