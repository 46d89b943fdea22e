// How long the talk in a room has gone on, on a seconds clock that rests while the page is hidden.
import { useEffect, useState } from 'react';
import * as store from '../../store';
import { callDuration } from './voiceBarText';

const TIMER_TICK_MS = 500;

export function CallTimer({ channelId, className }: { channelId: string; className?: string }) {
  const since = store.useApp((state) => ((state.voiceStates[channelId]?.length ?? 0) > 0 ? state.voiceStarts[channelId] : undefined));
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (since === undefined) return;
    const timer = setInterval(() => document.visibilityState === 'visible' && setNow(Date.now()), TIMER_TICK_MS);
    return () => clearInterval(timer);
  }, [since]);
  if (since === undefined) return null;
  const { shown, spoken } = callDuration(now - since);
  return (
    <span className={['call-timer', className].filter(Boolean).join(' ')}>
      <span aria-hidden="true">{shown}</span>
      <span className="sr-only">{spoken}</span>
    </span>
  );
}
