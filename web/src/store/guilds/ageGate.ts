// The age gate of channels marked for adults: accepted one by one (the last 500 saved) or, on this
// device, everywhere.
import { читаемыйКанал } from './guildActions';
import { selectChannel, видимаяЛента } from '../chat/history';
import { readLocal, writeLocal } from '../core/localWrites';
import { app, setApp, useApp, type AppState } from '../core/useApp';

const OK_KEY = 'quoval_age_ok';
const ALL_KEY = 'quoval_age_all';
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

export function принятьВозраст(channelId: string): void {
  if (!validId(channelId)) return;
  order = [...order.filter((id) => id !== channelId), channelId].slice(-KEEP);
  setApp({ возрастПринят: Object.fromEntries(order.map((id) => [id, true as const])) });
  if (видимаяЛента(app()) === channelId) selectChannel(channelId);
}

export const задатьВозрастВезде = (on: boolean): void => setApp({ возрастВезде: on });

/** "Назад" on the gate: the first readable channel of the guild that needs no confirmation, else home. */
export function уйтиОтВозрастного(): void {
  const state = app();
  const guild = state.guild;
  const next = guild?.channels.find((channel) => channel.type === 'text' && читаемыйКанал(guild, channel) && !закрытВозрастом(state, channel.id));
  if (next) selectChannel(next.id);
  else setApp({ view: 'home' });
}

/** At the start of a session: the saved acceptances come back, and every later change is saved. */
export function хранитьВозраст(): () => void {
  const stored = readLocal<unknown>(OK_KEY, []);
  order = [...new Set(Array.isArray(stored) ? stored.filter(validId) : [])].slice(-KEEP);
  setApp({ возрастПринят: Object.fromEntries(order.map((id) => [id, true as const])), возрастВезде: readLocal<unknown>(ALL_KEY, false) === true });
  return useApp.subscribe((state, previous) => {
    if (state.возрастПринят !== previous.возрастПринят) writeLocal(OK_KEY, order);
    if (state.возрастВезде !== previous.возрастВезде) writeLocal(ALL_KEY, state.возрастВезде);
  });
}
