// The island's stage over time, from the store's link flag.
import { useEffect, useState } from 'react';
import * as store from '../store';
import { BACK_MS, LOST_MS, QUIET_MS, type Stage } from './connectionIsland';

export function useConnectionStage(): { stage: Stage; since: number | null } {
  const wsUp = store.useApp((state) => state.wsUp);
  const everConnected = store.useApp((state) => state.everConnected);
  const [stage, setStage] = useState<Stage>('тихо');
  const [since, setSince] = useState<number | null>(null);
  const down = everConnected && !wsUp;

  useEffect(() => {
    const timers: ReturnType<typeof setTimeout>[] = [];
    const later = (ms: number, run: () => void) => timers.push(setTimeout(run, ms));
    if (down) {
      const at = Date.now();
      later(0, () => setSince(at));
      later(QUIET_MS, () => setStage('подключаемся'));
      later(LOST_MS, () => setStage('нет-связи'));
    } else {
      // Back after the user could have noticed: say so; back from a short drop: nothing.
      later(0, () => {
        setSince(null);
        setStage((current) => (current === 'подключаемся' || current === 'нет-связи' ? 'снова' : current));
      });
    }
    return () => timers.forEach(clearTimeout);
  }, [down]);

  useEffect(() => {
    if (stage !== 'снова') return;
    const timer = setTimeout(() => setStage('тихо'), BACK_MS);
    return () => clearTimeout(timer);
  }, [stage]);
  return { stage, since };
}
