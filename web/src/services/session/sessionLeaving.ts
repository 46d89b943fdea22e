// Leaving the session, as a sign-out or an account switch begins.
import { resetDelayedRevalidation } from './delayedRevalidation';
import { sessionCore } from './sessionCore';
import { cancelLoadRetry } from './sessionLoad';
import { cancelRechecks } from './sessionOwners';

/** A fresh epoch, so that everything still under way falls away; returns it. */
export function beginLeaving(): number {
  sessionCore.lifetime = null;
  sessionCore.epoch += 1;
  sessionCore.load = null;
  cancelLoadRetry();
  cancelRechecks();
  resetDelayedRevalidation();
  return sessionCore.epoch;
}
