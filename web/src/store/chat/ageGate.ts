// The age gate of channels marked for adults: accepted one by one (the last 500 saved) or, on this
// device, everywhere.
import { readLocal, writeLocal } from '../core/localWrites';
import { useApp, type AppState } from '../core/useApp';
import { setChat } from './setChat';
import { STORAGE_KEYS } from '../../shared/storageKeys';

const OK_KEY = STORAGE_KEYS.ageOk;
const ALL_KEY = STORAGE_KEYS.ageAll;
const KEEP = 500;
const ID_MAX = 64;

// Acceptances in the order they were given, oldest first: the saved list keeps the newest.
let order: string[] = [];

const validId = (id: unknown): id is string => typeof id === 'string' && id !== '' && id.length <= ID_MAX;

/** The open guild's channel is marked for adults and the user accepted neither it nor all. */
export function закрытВозрастом(state: AppState, channelId: string): boolean {
  const channel = state.guild?.channels.find((item) => item.id === channelId);
  return channel?.nsfw === true && !state.возрастВезде && state.возрастПринят[channelId] !== true;
}

/** Records the acceptance of one channel; false for an id that is not one. */
export function acceptAge(channelId: string): boolean {
  if (!validId(channelId)) return false;
  order = [...order.filter((id) => id !== channelId), channelId].slice(-KEEP);
  setChat({ возрастПринят: Object.fromEntries(order.map((id) => [id, true as const])) });
  return true;
}

export const задатьВозрастВезде = (on: boolean): void => setChat({ возрастВезде: on });

/** At the start of a session: the saved acceptances come back, and every later change is saved. */
export function keepAgeAcceptances(): () => void {
  const stored = readLocal<unknown>(OK_KEY, []);
  order = [...new Set(Array.isArray(stored) ? stored.filter(validId) : [])].slice(-KEEP);
  setChat({ возрастПринят: Object.fromEntries(order.map((id) => [id, true as const])), возрастВезде: readLocal<unknown>(ALL_KEY, false) === true });
  return useApp.subscribe((state, previous) => {
    if (state.возрастПринят !== previous.возрастПринят) writeLocal(OK_KEY, order);
    if (state.возрастВезде !== previous.возрастВезде) writeLocal(ALL_KEY, state.возрастВезде);
  });
}
