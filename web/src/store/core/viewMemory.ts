// The tab's view memory: where the tab was, so that a reload opens there again. Kept free of the
// store's module so that the store can read it while it is being created.
import { readLastPlace, writeLastPlace } from '../../services/cache/lastPlace';
import type { StoreApi } from 'zustand';
import type { AppState } from './appState';
import { writeLocal } from './localWrites';
import { STORAGE_KEYS } from '../../shared/storageKeys';

type Place = Pick<AppState, 'view' | 'currentGuildId' | 'currentChannelId' | 'currentDmId'>;

export function rememberedView(): Partial<Place> {
  const place = readLastPlace();
  if (place?.вид === 'guild') return { view: 'guild', currentGuildId: place.guildId, currentChannelId: place.channelId || null };
  if (place?.вид === 'dm') return { view: 'dm', currentDmId: place.dmId };
  return {};
}

function remember(state: AppState): void {
  if (state.view === 'guild' && state.currentGuildId) writeLastPlace({ вид: 'guild', guildId: state.currentGuildId, channelId: state.currentChannelId ?? '' });
  else if (state.view === 'dm' && state.currentDmId) writeLastPlace({ вид: 'dm', dmId: state.currentDmId });
  else if (state.view === 'home') writeLastPlace({ вид: 'home' });
}

/** Rewrites the view memory whenever view or place changes, and saves `channelGuild` on change. */
export function keepSavedPlaces(store: StoreApi<AppState>): () => void {
  return store.subscribe((state, previous) => {
    if (
      state.view !== previous.view ||
      state.currentGuildId !== previous.currentGuildId ||
      state.currentChannelId !== previous.currentChannelId ||
      state.currentDmId !== previous.currentDmId
    ) {
      remember(state);
    }
    if (state.channelGuild !== previous.channelGuild) writeLocal(STORAGE_KEYS.channelGuild, state.channelGuild);
  });
}
