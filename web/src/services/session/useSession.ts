// Who is signed in: the page's single source of truth, and the owner checks that let late answers
// of a finished session fall away without a word.
import { create } from 'zustand';
import { запрос } from '../api/apiClient';
import { setSuspendedHandler, setUnauthorizedHandler } from '../api/handlers';
import { текстОграничения } from '../refusals/refusalTexts';
import { switchAccount } from './accountSwitch';
import { logout } from './logout';
import type { SessionUser } from './meRecord';
import { revalidate } from './revalidation';
import { bindSessionStore, lifetimeIsCurrent, sessionCore, type SessionStoreFields } from './sessionCore';
import { load, retryLoad } from './sessionLoad';
import { ownerFor, suspendedRecheck, unauthorizedRecheck } from './sessionOwners';

export type SessionStatus = 'loading' | 'in' | 'out';

interface SessionState extends SessionStoreFields {
  load(options?: { fresh?: boolean }): Promise<void>;
  revalidate(): Promise<void>;
  попробоватьСнова(): Promise<void>;
  updateSettings(partial: Record<string, unknown>): void;
  updateProfile(changes: Record<string, unknown>): Promise<{ ok: boolean; почему: string | null }>;
  logout(): Promise<void>;
  switchAccount(target: { id: string; name: string } | null): Promise<string | null>;
}

const STALE_PROFILE = 'Сеанс изменился. Откройте профиль заново.';

export const useSession = create<SessionState>((set, get) => ({
  user: null,
  status: 'loading',
  серверМолчит: false,
  приостановлен: false,
  выходим: false,
  переключаемНа: null,
  load: (options) => load(options),
  revalidate: () => revalidate(),
  попробоватьСнова: () => retryLoad(),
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

bindSessionStore(useSession);

/** A check that stays true while the same signed-in session lives. */
export function captureSessionOwner(): () => boolean {
  const lifetime = sessionCore.lifetime;
  if (!lifetime) return () => false;
  return () => lifetimeIsCurrent(lifetime);
}

setUnauthorizedHandler(unauthorizedRecheck, ownerFor);
setSuspendedHandler(suspendedRecheck);
