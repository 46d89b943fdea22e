// Mounted once by the frame: the store's place goes to the address, and Back and Forward bring the
// store to the address.
import { closeOnNavigation } from '../../kit/layers';
import * as store from '../../store';
import type { MessagePlace } from '../../shared/messages';
import { addressWriter, placeOfStore, stepOf } from '../../window/address';
import { открытьКанал } from '../../window/openPlace';

const STEP_DEBOUNCE_MS = 120;

/** `start` is the place the page's address named when the frame mounted. */
export function startHistorySync(narrow: () => boolean, start: MessagePlace | null = null): () => void {
  const writer = addressWriter();
  const write = () => writer.write(placeOfStore(store.useApp.getState(), narrow()));
  // A refused opening leaves the store where it was; the address must not stay on the stale link.
  const open = (path: string, place: MessagePlace) =>
    void открытьКанал(place).then(() => writer.refused(path, placeOfStore(store.useApp.getState(), narrow())));
  write();
  // The start address stays as it is even when refused: it is the place kept for the next sign-in.
  if (start) void открытьКанал(start);
  const stop = store.useApp.subscribe((state, previous) => {
    if (
      state.view !== previous.view ||
      state.guild !== previous.guild ||
      state.guildLoading !== previous.guildLoading ||
      state.currentGuildId !== previous.currentGuildId ||
      state.currentChannelId !== previous.currentChannelId ||
      state.currentDmId !== previous.currentDmId ||
      state.веткаСправа !== previous.веткаСправа ||
      state.threadParentId !== previous.threadParentId
    )
      write();
  });

  let timer: ReturnType<typeof setTimeout> | null = null;
  const onPopState = () => {
    closeOnNavigation();
    store.closePopovers();
    if (timer !== null) clearTimeout(timer);
    timer = setTimeout(() => {
      timer = null;
      writer.settle(location.pathname);
      followStep(location.pathname, location.search, open);
    }, STEP_DEBOUNCE_MS);
  };
  window.addEventListener('popstate', onPopState);
  return () => {
    stop();
    window.removeEventListener('popstate', onPopState);
    if (timer !== null) clearTimeout(timer);
  };
}

function followStep(pathname: string, search: string, open: (path: string, place: MessagePlace) => void): void {
  const step = stepOf(pathname, search);
  const state = store.useApp.getState();
  if (step.kind === 'none') return;
  if (step.kind === 'home') {
    if (state.view !== 'home') store.goHome();
    return;
  }
  const { place, view } = step;
  if (state.currentChannelId === place.channelId) {
    const openThread = () => {
      if (place.threadId && store.useApp.getState().веткаСправа !== place.threadId) void store.openThread(place.threadId, place.channelId, true);
    };
    if (state.view === view) return openThread();
    if (view === 'guild' && state.guild?.id === place.guildId) {
      store.goGuild(true);
      return openThread();
    }
  }
  open(pathname, place);
}
