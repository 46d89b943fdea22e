// The place before the current one (a server, a conversation or home), for the way back.
import * as store from '../../../store';

type Place = { вид: 'guild'; id: string } | { вид: 'dm'; id: string } | { вид: 'home' };

const placeOf = (state: store.AppState): Place | null => {
  if (state.view === 'guild' && state.currentGuildId) return { вид: 'guild', id: state.currentGuildId };
  if (state.view === 'dm' && state.currentDmId) return { вид: 'dm', id: state.currentDmId };
  if (state.view === 'home') return { вид: 'home' };
  return null;
};

const same = (a: Place | null, b: Place | null): boolean => a?.вид === b?.вид && (a as { id?: string } | null)?.id === (b as { id?: string } | null)?.id;

let previous: Place | null = null;

/** Follows the store from now on; the returned call stops it. */
export function trackLastPlace(): () => void {
  previous = null;
  let current = placeOf(store.useApp.getState());
  return store.useApp.subscribe((state) => {
    const next = placeOf(state);
    if (next === null || same(next, current)) return;
    previous = current;
    current = next;
  });
}

export function returnToLastPlace(): boolean {
  const place = previous;
  if (!place) return false;
  if (place.вид === 'home') store.goHome();
  else if (place.вид === 'dm') store.selectDm(place.id);
  else if (store.useApp.getState().guild?.id === place.id) store.goGuild();
  else void store.selectGuild(place.id);
  return true;
}
