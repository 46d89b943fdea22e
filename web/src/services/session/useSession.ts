// Who is signed in: the page's single source of truth, and the owner checks that let late answers
// of a finished session fall away without a word.
import { create } from 'zustand';
import { api, запрос } from '../api/apiClient';
import { resetAdminGrant } from '../api/adminGrant';
import { setAppTokenInMemory, storeAppToken } from '../api/appTokenBridge';
import { setSuspendedHandler, setUnauthorizedHandler, type SessionOwner } from '../api/handlers';
import { isShellOrigin } from '../api/serviceOrigins';
import { storeShellAuth, vaultState } from '../bridge/shellVault';
import { bindStreamerMode } from '../cache/streamerMode';
import { текстОграничения } from '../refusals/refusalTexts';
import { readSiblingEpoch } from '../router/siblingEpoch';
import { addAccount, listSavedAccounts, removeSavedAccount, switchToAccount } from './accounts';
import { setBotsEnabled } from './featureFlags';
import { meRecordParser, type SessionUser } from './meRecord';
import { sessionConfirmed } from './sessionConfirmed';
import { putOffRevalidation, resetDelayedRevalidation, restoreDelayedCount, revalidationPutOff } from './delayedRevalidation';
import { createUnauthorizedRechecks } from './unauthorizedRechecks';
import { runInSignOutSlot, sessionCore, signOutRunning, withLimit, type SessionLifetime } from './sessionCore';
import {
  CLEANUP_LIMIT_MS,
  TOKEN_FORGET_LIMIT_MS,
  forgetHadSession,
  localSignOut,
  reloadSignOut,
  signOutLocal,
  type SessionFields,
} from './signOut';

export type SessionStatus = 'loading' | 'in' | 'out';

interface SessionState extends SessionFields {
  серверМолчит: boolean;
  переключаемНа: string | null;
  load(options?: { fresh?: boolean }): Promise<void>;
  revalidate(): Promise<void>;
  попробоватьСнова(): Promise<void>;
  updateSettings(partial: Record<string, unknown>): void;
  updateProfile(changes: Record<string, unknown>): Promise<{ ok: boolean; почему: string | null }>;
  logout(): Promise<void>;
  switchAccount(target: { id: string; name: string } | null): Promise<string | null>;
}

const STALE_PROFILE = 'Сеанс изменился. Откройте профиль заново.';
const SWITCH_WAIT = 'Подождите, идёт выход';
const SWITCH_NETWORK = 'Не получилось сменить учётную запись — проверьте связь';
const SWITCH_GONE = 'Эта учётная запись больше не сохранена — войдите в неё заново';
const SWITCH_FULL = 'Можно сохранить не больше пяти учётных записей';
const SWITCH_NOT_KEPT = 'Не получилось сохранить вход на этом устройстве — войдите заново';

type MeAnswer = { kind: 'valid'; record: SessionUser } | { kind: 'transient' | 'terminal' | 'unauthorized' };

let runningLoad: { epoch: number; promise: Promise<void> } | null = null;
let runningRevalidation: { epoch: number; promise: Promise<void> } | null = null;
let loadFailures = 0;
let retryTimer: ReturnType<typeof setTimeout> | null = null;

export const useSession = create<SessionState>((set, get) => ({
  user: null,
  status: 'loading',
  серверМолчит: false,
  приостановлен: false,
  выходим: false,
  переключаемНа: null,
  load: (options) => load(options),
  revalidate: () => revalidate(),
  попробоватьСнова: () => {
    set({ серверМолчит: false, status: 'loading' });
    loadFailures = 0;
    sessionCore.lifetime = null;
    return load();
  },
  updateSettings: (partial) => {
    const user = get().user;
    if (user) set({ user: { ...user, settings: { ...(user.settings ?? {}), ...partial } } });
  },
  updateProfile: async (changes) => {
    const owner = captureSessionOwner();
    if (!owner()) return { ok: false, почему: STALE_PROFILE };
    const outcome = await запрос('/api/me/profile', {
      method: 'PATCH',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify(changes),
    });
    if (!owner()) return { ok: false, почему: STALE_PROFILE };
    if (!outcome.ok) return { ok: false, почему: текстОграничения(outcome.отказ) };
    const answer = (await outcome.json()) as { name?: unknown; avatar?: unknown } | null;
    const user = get().user;
    if (!owner() || !user) return { ok: false, почему: STALE_PROFILE };
    const next: SessionUser = { ...user };
    if (typeof answer?.name === 'string') next.name = answer.name;
    if (answer && (answer.avatar === null || typeof answer.avatar === 'string') && answer.avatar !== user.avatar) {
      if (user.provider !== 'local') {
        if (answer.avatar === null) delete next.avatarSteam;
        else if (next.avatarSteam === undefined || next.avatarSteam === null) next.avatarSteam = user.avatar;
      }
      next.avatar = answer.avatar;
    }
    set({ user: next });
    return { ok: true, почему: null };
  },
  logout: () => logout(),
  switchAccount: (target) => switchAccount(target),
}));

const setFields = (fields: Partial<SessionFields>) => useSession.setState(fields);

function hadSession(): boolean {
  try {
    return localStorage.getItem('quoval_had_session') === '1';
  } catch {
    return true;
  }
}

function lifetimeIsCurrent(lifetime: SessionLifetime): boolean {
  const state = useSession.getState();
  return (
    sessionCore.lifetime === lifetime &&
    lifetime.epoch === sessionCore.epoch &&
    state.status === 'in' &&
    !state.выходим &&
    !signOutRunning(lifetime.epoch) &&
    state.user?.steamId64 === lifetime.actor
  );
}

/** A check that stays true while the same signed-in session lives. */
export function captureSessionOwner(): () => boolean {
  const lifetime = sessionCore.lifetime;
  if (!lifetime) return () => false;
  return () => lifetimeIsCurrent(lifetime);
}

async function bodyOf(response: Response): Promise<unknown> {
  try {
    return JSON.parse(await response.text()) as unknown;
  } catch {
    return null;
  }
}

export async function classifyMeAnswer(response: Response): Promise<MeAnswer> {
  if (response.ok) {
    const record = meRecordParser(await bodyOf(response));
    return record ? { kind: 'valid', record } : { kind: 'transient' };
  }
  if (response.status === 403) return { kind: 'terminal' };
  if (response.status !== 401) return { kind: 'transient' };
  const error = ((await bodyOf(response)) as { error?: unknown } | null)?.error;
  return error === 'session expired' || error === 'session revoked' ? { kind: 'terminal' } : { kind: 'unauthorized' };
}

const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** A single 401 never signs anyone out: the service must say so four times over about 9.5 s. */
async function confirmUnauthorized(check: () => boolean): Promise<MeAnswer> {
  for (const ms of [1500, 3000, 5000]) {
    if (!check()) return { kind: 'transient' };
    await wait(ms);
    if (!check()) return { kind: 'transient' };
    let answer: MeAnswer;
    try {
      answer = await classifyMeAnswer(await api('/auth/me', {}));
    } catch {
      return { kind: 'transient' };
    }
    if (!check()) return { kind: 'transient' };
    if (answer.kind !== 'unauthorized') return answer;
  }
  return { kind: 'unauthorized' };
}

function cancelRetry(): void {
  if (retryTimer) clearTimeout(retryTimer);
  retryTimer = null;
}

function scheduleLoad(ms: number): void {
  cancelRetry();
  retryTimer = setTimeout(() => {
    retryTimer = null;
    void load();
  }, ms);
}

function failureBackoff(epoch: number): void {
  if (epoch !== sessionCore.epoch) return;
  loadFailures += 1;
  if (!useSession.getState().user) {
    useSession.setState({ status: 'loading', ...(loadFailures >= 3 ? { серверМолчит: true } : {}) });
  }
  const spread = Math.min(2000 * 2 ** Math.min(loadFailures - 1, 4), 30_000);
  scheduleLoad(500 + Math.random() * spread);
}

function applyRecord(record: SessionUser, epoch: number, previousId: string | null): void {
  if (epoch !== sessionCore.epoch || signOutRunning(epoch)) return;
  const state = useSession.getState();
  if ((state.user?.steamId64 ?? null) !== previousId) return;
  const alive = () => epoch === sessionCore.epoch;
  if (previousId !== null && previousId !== record.steamId64) {
    void reloadSignOut(setFields, epoch, alive);
    return;
  }
  const lifetime: SessionLifetime = Object.freeze({ epoch, actor: record.steamId64 });
  sessionCore.lifetime = lifetime;
  loadFailures = 0;
  resetDelayedRevalidation();
  setBotsEnabled(record.bots === true);
  useSession.setState({ user: record, status: 'in', выходим: false, серверМолчит: false, приостановлен: record.suspended === true });
  bindStreamerMode(record.steamId64);
  if (!lifetimeIsCurrent(lifetime)) return;
  try {
    localStorage.setItem('quoval_had_session', '1');
  } catch {
    // The marker only picks the first screen of later visits.
  }
  sessionConfirmed(() => lifetimeIsCurrent(lifetime));
}

function load(options?: { fresh?: boolean }): Promise<void> {
  if (!options?.fresh) {
    if (signOutRunning(sessionCore.epoch)) return sessionCore.signOutSlot!.promise;
    if (runningLoad && runningLoad.epoch === sessionCore.epoch) return runningLoad.promise;
  }
  sessionCore.lifetime = null;
  cancelRetry();
  if (options?.fresh) restoreDelayedCount();
  sessionCore.epoch += 1;
  const epoch = sessionCore.epoch;
  const previousId = useSession.getState().user?.steamId64 ?? null;
  const sibling = readSiblingEpoch();
  const alive = () => epoch === sessionCore.epoch;
  const record = { epoch, promise: Promise.resolve() };
  record.promise = (async () => {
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
    const knownUser = useSession.getState().user !== null;
    if (answer.kind === 'unauthorized') {
      if (!knownUser) useSession.setState({ status: 'out' });
      if (hadSession() || knownUser) answer = await confirmUnauthorized(alive);
      if (!alive()) return;
    }
    if (answer.kind === 'valid') {
      applyRecord(answer.record, epoch, previousId);
    } else if (answer.kind === 'transient') {
      if (!useSession.getState().user) {
        useSession.setState({ status: 'loading' });
        scheduleLoad(2000);
      }
    } else {
      await localSignOut(setFields, hadSession(), epoch, alive);
    }
  })().finally(() => {
    if (runningLoad === record) runningLoad = null;
  });
  runningLoad = record;
  return record.promise;
}

function revalidate(): Promise<void> {
  const state = useSession.getState();
  if (state.status !== 'in') return Promise.resolve();
  const epoch = sessionCore.epoch;
  if (signOutRunning(epoch)) return sessionCore.signOutSlot!.promise;
  if (runningLoad?.epoch === epoch) return runningLoad.promise;
  if (runningRevalidation?.epoch === epoch) return runningRevalidation.promise;
  const accountId = state.user?.steamId64;
  const sibling = readSiblingEpoch();
  const check = () =>
    epoch === sessionCore.epoch &&
    useSession.getState().user?.steamId64 === accountId &&
    readSiblingEpoch() === sibling &&
    !signOutRunning(epoch);
  const record = { epoch, promise: Promise.resolve() };
  record.promise = (async () => {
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
          await reloadSignOut(setFields, epoch, check);
          return;
        }
        resetDelayedRevalidation();
        if (!sessionCore.lifetime || sessionCore.lifetime.epoch !== epoch) {
          sessionCore.lifetime = Object.freeze({ epoch, actor: answer.record.steamId64 });
        }
        const user = useSession.getState().user;
        const binding = answer.record.pushSessionBinding;
        useSession.setState({
          приостановлен: answer.record.suspended === true,
          ...(user && binding !== user.pushSessionBinding ? { user: { ...user, pushSessionBinding: binding } } : {}),
        });
        const lifetime = sessionCore.lifetime;
        if (lifetime && lifetimeIsCurrent(lifetime)) sessionConfirmed(() => lifetimeIsCurrent(lifetime));
        return;
      }
      if (answer.kind === 'transient') return;
      if (answer.kind === 'unauthorized' && putOffRevalidation(revalidate)) return;
      await localSignOut(setFields, true, epoch, check);
    } catch {
      // A failed revalidation changes nothing; the next one asks again.
    }
  })().finally(() => {
    if (runningRevalidation === record) runningRevalidation = null;
  });
  runningRevalidation = record;
  return record.promise;
}

const rechecks = createUnauthorizedRechecks(() => revalidate(), () => !revalidationPutOff());

function unauthorizedRecheck(owner: SessionOwner): Promise<void> | undefined {
  return useSession.getState().status === 'in' ? rechecks.recheck(owner) : undefined;
}

function ownerFor(path: string): SessionOwner {
  const epoch = sessionCore.epoch;
  const state = useSession.getState();
  const accountId = state.user?.steamId64;
  const recheck = () => revalidate();
  const running = path === '/auth/me' ? (runningLoad?.epoch === epoch ? runningLoad : runningRevalidation?.epoch === epoch ? runningRevalidation : null) : null;
  if (running) {
    return {
      lifetime: running,
      authenticated: false,
      current: () =>
        epoch === sessionCore.epoch &&
        (runningLoad === running || runningRevalidation === running) &&
        !signOutRunning(epoch) &&
        !useSession.getState().выходим &&
        useSession.getState().user?.steamId64 === accountId,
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
      const now = useSession.getState();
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

setUnauthorizedHandler(unauthorizedRecheck, ownerFor);
setSuspendedHandler((owner) => {
  if (!owner.current() || useSession.getState().приостановлен) return undefined;
  return unauthorizedRecheck({ ...owner, authenticated: true });
});

/** Leaves the session: a fresh epoch, so that everything still under way falls away. */
function beginLeaving(): number {
  sessionCore.lifetime = null;
  sessionCore.epoch += 1;
  runningLoad = null;
  cancelRetry();
  rechecks.cancel();
  resetDelayedRevalidation();
  return sessionCore.epoch;
}

function logout(): Promise<void> {
  if (signOutRunning(sessionCore.epoch)) return sessionCore.signOutSlot!.promise;
  const epoch = beginLeaving();
  const alive = () => epoch === sessionCore.epoch;
  return runInSignOutSlot(epoch, async () => {
    const accountId = useSession.getState().user?.steamId64 ?? null;
    useSession.setState({ выходим: true });
    resetAdminGrant();
    await withLimit(signOutLocal(alive), CLEANUP_LIMIT_MS);
    const vault = vaultState();
    const removeSaved = accountId !== null && (!isShellOrigin() || !vault.known || vault.vault !== null);
    await Promise.all([
      withLimit(removeSaved ? removeSavedAccount(accountId) : Promise.resolve(), 3000),
      withLimit(api('/auth/logout', { method: 'POST', headers: { 'content-type': 'application/json' } }), 3000),
    ]);
    if (!alive()) return;
    await withLimit(storeAppToken(null), TOKEN_FORGET_LIMIT_MS);
    useSession.setState({ user: null, status: 'out', приостановлен: false });
    forgetHadSession();
    if (isShellOrigin()) location.reload();
    else location.assign('/login');
  });
}

async function switchAccount(target: { id: string; name: string } | null): Promise<string | null> {
  const state = useSession.getState();
  if (state.status !== 'in' || state.выходим || signOutRunning(sessionCore.epoch)) return SWITCH_WAIT;
  const ownerBefore = captureSessionOwner();
  const saved = await listSavedAccounts();
  if (saved === null) return SWITCH_NETWORK;
  if (target && !saved.some((account) => account.id === target.id)) return SWITCH_GONE;
  if (!target && saved.length >= 4) return SWITCH_FULL;
  if (!ownerBefore()) return null;
  const epoch = beginLeaving();
  const alive = () => epoch === sessionCore.epoch;
  let failure: string | null = null;
  await runInSignOutSlot(epoch, async () => {
    useSession.setState({ выходим: true, переключаемНа: target ? target.name : '' });
    resetAdminGrant();
    await withLimit(signOutLocal(alive), CLEANUP_LIMIT_MS);
    let answer: { status: number; тело: Record<string, unknown> | null } | null;
    try {
      answer = target ? await switchToAccount(target.id) : await addAccount();
    } catch {
      answer = null;
    }
    if (!alive()) return;
    if (!answer || answer.status !== 200) {
      failure = answer?.status === 409 ? SWITCH_FULL : answer?.status === 410 ? SWITCH_GONE : SWITCH_NETWORK;
    } else if (isShellOrigin()) {
      const token = typeof answer.тело?.token === 'string' ? answer.тело.token : null;
      const vault = typeof answer.тело?.vault === 'string' ? answer.тело.vault : undefined;
      if (target && token === null) {
        failure = SWITCH_NETWORK;
      } else {
        setAppTokenInMemory(token);
        let kept = await storeShellAuth({ vault, token: token ?? '' });
        if (!kept && !target) kept = await storeShellAuth({ vault, token: token ?? '' });
        if (!kept) failure = SWITCH_NOT_KEPT;
      }
    }
    if (!alive()) return;
    try {
      if (failure !== null) sessionStorage.setItem('quoval_account_switch_fail', failure);
      else {
        localStorage.setItem('quoval_account_switched', String(Date.now()));
        if (!target) sessionStorage.setItem('quoval_account_add', '1');
      }
    } catch {
      // The result then shows only in the switcher.
    }
    if (isShellOrigin()) location.reload();
    else location.assign(!target && failure === null ? '/login?add=1' : '/');
  });
  return failure;
}
