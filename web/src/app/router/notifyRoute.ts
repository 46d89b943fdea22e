// The address a clicked notification carries, turned into a place in the client.
import { rememberPlace } from '../../services/session/placeMemory';
import { sessionGeneration } from '../../services/session/signOutCleanup';
import { useSession } from '../../services/session/useSession';
import { разобратьПутьКанала, разобратьПутьСобытия, type MessagePlace } from '../../shared/messages';
import { navigateWithin } from '../../services/router/navigate';

export type NotificationTarget =
  | { вид: 'канал'; цель: MessagePlace; path: string }
  | { вид: 'событие'; guildId: string; eventId: string; path: string }
  | { вид: 'дом' }
  | { вид: 'поддержка' }
  | { вид: 'админка' }
  | { вид: 'корень' };

// Only path and query matter; the origin is a fixed stand-in.
const DUMMY_ORIGIN = 'https://notify.invalid';

export function разобратьАдресУведомления(address: unknown): NotificationTarget {
  if (typeof address !== 'string' || !address.startsWith('/') || address.startsWith('//') || address.startsWith('/\\')) return { вид: 'корень' };
  let url: URL;
  try {
    url = new URL(address, DUMMY_ORIGIN);
  } catch {
    return { вид: 'корень' };
  }
  if (url.origin !== DUMMY_ORIGIN) return { вид: 'корень' };
  const path = url.pathname + url.search;
  const канал = разобратьПутьКанала(path);
  if (канал) return { вид: 'канал', цель: канал, path };
  const событие = разобратьПутьСобытия(url.pathname);
  if (событие) return { вид: 'событие', ...событие, path: url.pathname };
  if (url.pathname.replace(/\/+$/, '') === '/channels/@me') return { вид: 'дом' };
  if (url.searchParams.get('support') === '1') return { вид: 'поддержка' };
  if (url.searchParams.get('admin') === '1') return { вид: 'админка' };
  return { вид: 'корень' };
}

let running: AbortController | null = null;
let calls = 0;

interface OpenOptions {
  current?: () => boolean;
  signal?: AbortSignal;
}

/** Opens the place; signed out, a channel or event is kept for after sign-in. Only the newest call acts. */
export async function открытьАдресУведомления(address: string, options: OpenOptions = {}): Promise<void> {
  running?.abort();
  const controller = new AbortController();
  running = controller;
  const number = (calls += 1);
  const generation = sessionGeneration();
  const onCallerAbort = () => controller.abort();
  options.signal?.addEventListener('abort', onCallerAbort, { once: true });
  if (options.signal?.aborted) controller.abort();
  const held = () => !controller.signal.aborted && number === calls && generation === sessionGeneration() && (options.current?.() ?? true);
  let unwatch = () => undefined as void;
  try {
    if (!held()) return;
    const target = разобратьАдресУведомления(address);
    const session = useSession.getState();
    if (session.status !== 'in') {
      if (target.вид === 'канал' || target.вид === 'событие') rememberPlace(target.path);
      return;
    }
    const user = session.user?.steamId64;
    unwatch = useSession.subscribe((state) => {
      if (state.status !== 'in' || state.user?.steamId64 !== user) controller.abort();
    });
    await follow(target, held, controller.signal);
  } finally {
    unwatch();
    options.signal?.removeEventListener('abort', onCallerAbort);
    if (running === controller) running = null;
  }
}

async function follow(target: NotificationTarget, held: () => boolean, signal: AbortSignal): Promise<void> {
  // The frame follows channel and home addresses the way it follows the back button, through the
  // one place opening that a newer move overtakes.
  if (target.вид === 'канал') return navigateWithin(target.path);
  if (target.вид === 'дом') return navigateWithin('/channels/@me');
  if (target.вид === 'корень') return;
  // The frame has the store loaded already; this module stays light for the callers that only parse.
  const store = await import('../../store');
  if (!held()) return;
  if (target.вид === 'поддержка') return store.goSupport();
  if (target.вид === 'админка') {
    if (useSession.getState().user?.isAdmin === true) store.goAdmin();
    return;
  }
  await store.ждатьСтарт(signal);
  if (!held()) return;
  const loading = store.selectGuild(target.guildId);
  const destination = store.navigationGuard.latest();
  await loading;
  const state = store.useApp.getState();
  if (!held() || !store.navigationGuard.current(destination) || state.view !== 'guild' || state.guild?.id !== target.guildId || state.guildLoading !== null) return;
  store.открытьСобытия(target.guildId, { событие: target.eventId });
}
