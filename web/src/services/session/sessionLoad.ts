// The session's load: who the service says is signed in, applied to the store, with a quiet retry
// while the service cannot be reached and a local sign-out when it has ended the session.
import { api } from '../api/apiClient';
import { bindStreamerMode } from '../cache/streamerMode';
import { readSiblingEpoch } from '../router/siblingEpoch';
import { resetDelayedRevalidation, restoreDelayedCount } from './delayedRevalidation';
import { setBotsEnabled } from './featureFlags';
import { classifyMeAnswer, confirmUnauthorized } from './meAnswer';
import type { SessionUser } from './meRecord';
import { lifetimeIsCurrent, readSession, sessionCore, signOutRunning, writeSession, type RunningWork, type SessionLifetime } from './sessionCore';
import { sessionConfirmed } from './sessionConfirmed';
import { localSignOut, reloadSignOut } from './signOut';
import { STORAGE_KEYS } from '../../shared/storageKeys';

let loadFailures = 0;
let retryTimer: ReturnType<typeof setTimeout> | null = null;

function hadSession(): boolean {
  try {
    return localStorage.getItem(STORAGE_KEYS.hadSession) === '1';
  } catch {
    return true;
  }
}

export function cancelLoadRetry(): void {
  if (retryTimer) clearTimeout(retryTimer);
  retryTimer = null;
}

function scheduleLoad(ms: number): void {
  cancelLoadRetry();
  retryTimer = setTimeout(() => {
    retryTimer = null;
    void load();
  }, ms);
}

function failureBackoff(epoch: number): void {
  if (epoch !== sessionCore.epoch) return;
  loadFailures += 1;
  if (!readSession().user) {
    writeSession({ status: 'loading', ...(loadFailures >= 3 ? { серверМолчит: true } : {}) });
  }
  const spread = Math.min(2000 * 2 ** Math.min(loadFailures - 1, 4), 30_000);
  scheduleLoad(500 + Math.random() * spread);
}

function applyRecord(record: SessionUser, epoch: number, previousId: string | null): void {
  if (epoch !== sessionCore.epoch || signOutRunning(epoch)) return;
  if ((readSession().user?.steamId64 ?? null) !== previousId) return;
  const alive = () => epoch === sessionCore.epoch;
  if (previousId !== null && previousId !== record.steamId64) {
    void reloadSignOut(writeSession, epoch, alive);
    return;
  }
  const lifetime: SessionLifetime = Object.freeze({ epoch, actor: record.steamId64 });
  sessionCore.lifetime = lifetime;
  loadFailures = 0;
  resetDelayedRevalidation();
  setBotsEnabled(record.bots === true);
  writeSession({ user: record, status: 'in', выходим: false, серверМолчит: false, приостановлен: record.suspended === true });
  bindStreamerMode(record.steamId64);
  if (!lifetimeIsCurrent(lifetime)) return;
  try {
    localStorage.setItem(STORAGE_KEYS.hadSession, '1');
  } catch {
    // The marker only picks the first screen of later visits.
  }
  sessionConfirmed(() => lifetimeIsCurrent(lifetime));
}

export function load(options?: { fresh?: boolean }): Promise<void> {
  if (!options?.fresh) {
    if (signOutRunning(sessionCore.epoch)) return sessionCore.signOutSlot!.promise;
    if (sessionCore.load && sessionCore.load.epoch === sessionCore.epoch) return sessionCore.load.promise;
  }
  sessionCore.lifetime = null;
  cancelLoadRetry();
  if (options?.fresh) restoreDelayedCount();
  sessionCore.epoch += 1;
  const epoch = sessionCore.epoch;
  const previousId = readSession().user?.steamId64 ?? null;
  const sibling = readSiblingEpoch();
  const alive = () => epoch === sessionCore.epoch;
  const running: RunningWork = { epoch, promise: Promise.resolve() };
  running.promise = (async () => {
    let response: Response;
    try {
      response = await api('/auth/me');
    } catch {
      failureBackoff(epoch);
      return;
    }
    if (!alive()) return;
    if (readSiblingEpoch() !== sibling) {
      scheduleLoad(0);
      return;
    }
    if (response.ok) {
      const answer = await classifyMeAnswer(response);
      if (!alive()) return;
      if (answer.kind === 'valid') applyRecord(answer.record, epoch, previousId);
      else failureBackoff(epoch);
      return;
    }
    if (response.status !== 401 && response.status !== 403) {
      failureBackoff(epoch);
      return;
    }
    let answer = await classifyMeAnswer(response);
    if (!alive()) return;
    const knownUser = readSession().user !== null;
    if (answer.kind === 'unauthorized') {
      if (!knownUser) writeSession({ status: 'out' });
      if (hadSession() || knownUser) answer = await confirmUnauthorized(alive);
      if (!alive()) return;
    }
    if (answer.kind === 'valid') {
      applyRecord(answer.record, epoch, previousId);
    } else if (answer.kind === 'transient') {
      if (!readSession().user) {
        writeSession({ status: 'loading' });
        scheduleLoad(2000);
      }
    } else {
      await localSignOut(writeSession, hadSession(), epoch, alive);
    }
  })().finally(() => {
    if (sessionCore.load === running) sessionCore.load = null;
  });
  sessionCore.load = running;
  return running.promise;
}

/** The retry offered while the service is silent: a clean count, no known lifetime, a new load. */
export function retryLoad(): Promise<void> {
  writeSession({ серверМолчит: false, status: 'loading' });
  loadFailures = 0;
  sessionCore.lifetime = null;
  return load();
}
