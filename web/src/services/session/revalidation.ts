// The revalidation of a signed-in session: the service is asked again who is signed in, and the
// session is kept, refreshed, put off for later or ended by what it says.
import { api } from '../api/apiClient';
import { readSiblingEpoch } from '../router/siblingEpoch';
import { putOffRevalidation, resetDelayedRevalidation } from './delayedRevalidation';
import { classifyMeAnswer, confirmUnauthorized } from './meAnswer';
import { lifetimeIsCurrent, readSession, sessionCore, signOutRunning, writeSession, type RunningWork } from './sessionCore';
import { sessionConfirmed } from './sessionConfirmed';
import { localSignOut, reloadSignOut } from './signOut';

export function revalidate(): Promise<void> {
  const state = readSession();
  if (state.status !== 'in') return Promise.resolve();
  const epoch = sessionCore.epoch;
  if (signOutRunning(epoch)) return sessionCore.signOutSlot!.promise;
  if (sessionCore.load?.epoch === epoch) return sessionCore.load.promise;
  if (sessionCore.revalidation?.epoch === epoch) return sessionCore.revalidation.promise;
  const accountId = state.user?.steamId64;
  const sibling = readSiblingEpoch();
  const check = () =>
    epoch === sessionCore.epoch &&
    readSession().user?.steamId64 === accountId &&
    readSiblingEpoch() === sibling &&
    !signOutRunning(epoch);
  const running: RunningWork = { epoch, promise: Promise.resolve() };
  running.promise = (async () => {
    try {
      const response = await api('/auth/me', {});
      if (!check()) return;
      if (response.status === 401 || response.status === 403) sessionCore.lifetime = null;
      let answer = await classifyMeAnswer(response);
      if (!check()) return;
      if (answer.kind === 'unauthorized') answer = await confirmUnauthorized(check);
      if (!check()) return;
      if (answer.kind === 'valid') {
        if (answer.record.steamId64 !== accountId) {
          await reloadSignOut(writeSession, epoch, check);
          return;
        }
        resetDelayedRevalidation();
        if (!sessionCore.lifetime || sessionCore.lifetime.epoch !== epoch) {
          sessionCore.lifetime = Object.freeze({ epoch, actor: answer.record.steamId64 });
        }
        const user = readSession().user;
        const binding = answer.record.pushSessionBinding;
        writeSession({
          приостановлен: answer.record.suspended === true,
          ...(user && binding !== user.pushSessionBinding ? { user: { ...user, pushSessionBinding: binding } } : {}),
        });
        const lifetime = sessionCore.lifetime;
        if (lifetime && lifetimeIsCurrent(lifetime)) sessionConfirmed(() => lifetimeIsCurrent(lifetime));
        return;
      }
      if (answer.kind === 'transient') return;
      if (answer.kind === 'unauthorized' && putOffRevalidation(revalidate)) return;
      await localSignOut(writeSession, true, epoch, check);
    } catch {
      // A failed revalidation changes nothing; the next one asks again.
    }
  })().finally(() => {
    if (sessionCore.revalidation === running) sessionCore.revalidation = null;
  });
  sessionCore.revalidation = running;
  return running.promise;
}
