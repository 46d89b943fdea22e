// The browser address and history in step with the store's place. Each entry the frame pushes
// carries `quovalМесто`, one more than the entry before; 0 is the first entry after the page loaded.
import { ДОМ, путьКанала, путьЛички, разобратьПутьКанала, type MessagePlace } from '../shared/messages';
import type { AppState } from '../store';

export const HISTORY_KEY = 'quovalМесто';
const HOME = `/channels/${ДОМ}`;

export interface AddressPlace {
  path: string;
  thread: string | null;
}

type Inputs = Pick<AppState, 'view' | 'guild' | 'guildLoading' | 'currentGuildId' | 'currentChannelId' | 'currentDmId' | 'веткаСправа' | 'threadParentId'>;

/** The place the store shows, or null while a server loads (the address is then left alone). */
export function placeOfStore(state: Inputs, narrow: boolean): AddressPlace | null {
  if (state.view === 'guild') {
    const guild = state.guild;
    const loaded = state.guildLoading === null && guild !== null && guild.id === state.currentGuildId;
    if (!loaded || !state.currentChannelId || !guild.channels.some((channel) => channel.id === state.currentChannelId)) return null;
    const thread = !narrow && state.веткаСправа && state.threadParentId === state.currentChannelId ? state.веткаСправа : null;
    return { path: путьКанала(guild.id, state.currentChannelId), thread };
  }
  if (state.view === 'dm' && state.currentDmId) return { path: путьЛички(state.currentDmId), thread: null };
  return { path: HOME, thread: null };
}

const withThread = (path: string, search: string, thread: string | null): string => {
  const query = new URLSearchParams(search);
  if (thread === null) query.delete('thread');
  else query.set('thread', thread);
  const text = query.toString();
  return text ? `${path}?${text}` : path;
};

export const historyNumber = (state: unknown): number => {
  const value = (state as Record<string, unknown> | null)?.[HISTORY_KEY];
  return typeof value === 'number' && Number.isInteger(value) && value >= 0 ? value : 0;
};

/** The writer: remembers the last path written and whether the first write after load happened. */
export function addressWriter(win: Pick<Window, 'history' | 'location'> = window) {
  let lastPath: string | null = null;
  let wroteOnce = false;
  return {
    write(place: AddressPlace | null): void {
      if (!place) return;
      const { history, location } = win;
      if (place.path === lastPath) {
        if (location.pathname !== lastPath) return;
        const next = withThread(place.path, location.search, place.thread);
        if (next !== location.pathname + location.search) history.replaceState(history.state, '', next);
        return;
      }
      if (!wroteOnce) {
        const named = разобратьПутьКанала(location.pathname + location.search);
        if (named && location.pathname !== place.path) return;
        // The same channel as the address: a thread it names is the store's to open, so it stays.
        // The root address, as sign-in and the landings leave it, already stands for home.
        const keep = (location.pathname === place.path && place.thread === null) || (location.pathname === '/' && place.path === HOME);
        history.replaceState({ ...(history.state ?? {}), [HISTORY_KEY]: 0 }, '', keep ? location.pathname + location.search : withThread(place.path, '', place.thread));
        wroteOnce = true;
        lastPath = place.path;
        return;
      }
      history.pushState({ [HISTORY_KEY]: historyNumber(history.state) + 1 }, '', withThread(place.path, '', place.thread));
      lastPath = place.path;
    },
    /** An opening of `path` the store did not follow (a stale link): the address goes back to the
     * store's place instead of naming a place the user is not in. */
    refused(path: string, place: AddressPlace | null): void {
      const { history, location } = win;
      if (!place || location.pathname !== path || place.path === path) return;
      const state = wroteOnce ? history.state : { ...(history.state ?? {}), [HISTORY_KEY]: 0 };
      history.replaceState(state, '', withThread(place.path, '', place.thread));
      wroteOnce = true;
      lastPath = place.path;
    },
    /** A history step: the address now shows this path, the store follows. */
    settle(path: string): void {
      lastPath = path;
      wroteOnce = true;
    },
  };
}

export type Step = { kind: 'home' } | { kind: 'place'; place: MessagePlace; view: 'guild' | 'dm' } | { kind: 'none' };

/** What a history step to this address asks of the store. */
export function stepOf(pathname: string, search: string): Step {
  if (pathname === HOME || pathname === `${HOME}/` || pathname === '/') return { kind: 'home' };
  const place = разобратьПутьКанала(pathname + search);
  if (!place) return { kind: 'none' };
  return { kind: 'place', place, view: place.guildId ? 'guild' : 'dm' };
}
