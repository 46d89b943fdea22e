// What the service client learns of the session for each request: its owner record, and the
// rechecks that its unauthorized and suspended answers call for.
import type { SessionOwner } from '../api/handlers';
import { revalidationPutOff } from './delayedRevalidation';
import { revalidate } from './revalidation';
import { lifetimeIsCurrent, readSession, sessionCore, signOutRunning } from './sessionCore';
import { createUnauthorizedRechecks } from './unauthorizedRechecks';

const rechecks = createUnauthorizedRechecks(() => revalidate(), () => !revalidationPutOff());

/** Every sign-out and switch drops the rechecks still waiting. */
export const cancelRechecks = (): void => rechecks.cancel();

export function unauthorizedRecheck(owner: SessionOwner): Promise<void> | undefined {
  return readSession().status === 'in' ? rechecks.recheck(owner) : undefined;
}

export function suspendedRecheck(owner: SessionOwner): Promise<void> | undefined {
  if (!owner.current() || readSession().приостановлен) return undefined;
  return unauthorizedRecheck({ ...owner, authenticated: true });
}

export function ownerFor(path: string): SessionOwner {
  const epoch = sessionCore.epoch;
  const state = readSession();
  const accountId = state.user?.steamId64;
  const recheck = () => revalidate();
  const { load, revalidation } = sessionCore;
  const running = path === '/auth/me' ? (load?.epoch === epoch ? load : revalidation?.epoch === epoch ? revalidation : null) : null;
  if (running) {
    return {
      lifetime: running,
      authenticated: false,
      current: () =>
        epoch === sessionCore.epoch &&
        (sessionCore.load === running || sessionCore.revalidation === running) &&
        !signOutRunning(epoch) &&
        !readSession().выходим &&
        readSession().user?.steamId64 === accountId,
      recheck,
    };
  }
  const lifetime = sessionCore.lifetime;
  if (lifetime && lifetimeIsCurrent(lifetime)) {
    return { lifetime, authenticated: true, current: () => lifetimeIsCurrent(lifetime), recheck };
  }
  const status = state.status;
  return {
    lifetime: Object.freeze({}),
    authenticated: false,
    current: () => {
      const now = readSession();
      return (
        epoch === sessionCore.epoch &&
        sessionCore.lifetime === lifetime &&
        now.status === status &&
        now.user?.steamId64 === accountId &&
        !now.выходим &&
        !signOutRunning(epoch)
      );
    },
    recheck,
  };
}
