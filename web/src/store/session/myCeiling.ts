// The signed-in person's own limits and a server's, read from the shared policy: the hooks re-render
// when the policy changes and when a subscription's grace runs out on the service clock.
import { useEffect, useState, useSyncExternalStore } from 'react';
import { ceilingPolicyVersion, мойПотолок, потолок, subscribeCeilingPolicy, уровеньПодходит } from '../../shared/ceilings';
import { конецЛьготы, уровеньСЛьготой } from '../../shared/personLevel';
import { onServerOffset, serverNow } from '../../services/api/serverClock';
import type { SessionUser } from '../../services/session/meRecord';
import { useSession } from '../../services/session/useSession';

const LONGEST_TIMER_MS = 2 ** 31 - 1;
// Past the end, so the re-render reads the level after it changed.
const AFTER_END_MS = 1000;

const personal = (user: SessionUser | null) => (user?.ceilings ?? undefined) as Record<string, unknown> | undefined;

/** The person's limit as of now, read once from the session. */
export function myCeilingNow(key: string): number {
  const user = useSession.getState().user;
  return мойПотолок(key, уровеньСЛьготой(user?.level, user?.levelUntil, serverNow()), personal(user));
}

/** The person's effective level, re-rendering when the grace of their subscription runs out. */
export function usePersonLevel(level: unknown, until: unknown): string {
  const [, setTick] = useState(0);
  useEffect(() => {
    if (level !== 'подписка' || typeof until !== 'string') return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const arm = () => {
      clearTimeout(timer);
      const left = конецЛьготы(until) - serverNow();
      if (!(left > 0)) return;
      timer = setTimeout(() => {
        setTick((tick) => tick + 1);
        arm();
      }, Math.min(left + AFTER_END_MS, LONGEST_TIMER_MS));
    };
    arm();
    // A jump of the service clock moves the end: re-read it and wait again.
    const stop = onServerOffset(() => {
      setTick((tick) => tick + 1);
      arm();
    });
    return () => {
      clearTimeout(timer);
      stop();
    };
  }, [level, until]);
  return уровеньСЛьготой(level, until, serverNow());
}

export function useMyCeiling(key: string): number {
  useSyncExternalStore(subscribeCeilingPolicy, ceilingPolicyVersion);
  const user = useSession((state) => state.user);
  const level = usePersonLevel(user?.level, user?.levelUntil);
  return мойПотолок(key, level, personal(user));
}

/** A server's limit at its level; a level off the server ladder reads as the base one. */
export const guildCeiling = (key: string, guildLevel: string | null | undefined): number =>
  потолок(key, guildLevel && уровеньПодходит(key, guildLevel) ? guildLevel : undefined);

export function useGuildCeiling(key: string, guildLevel: string | null | undefined): number {
  useSyncExternalStore(subscribeCeilingPolicy, ceilingPolicyVersion);
  return guildCeiling(key, guildLevel);
}
