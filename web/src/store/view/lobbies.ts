// A guild's voice lobby: the voice room kept open over the guild's content, at most one per guild.
// Only the channel ids are saved; why the last call ended is news for this page alone.
import { readLocal, writeLocal } from '../core/localWrites';
import { app, useApp, type AppState } from '../core/useApp';
import { setView } from './setView';
import { STORAGE_KEYS } from '../../shared/storageKeys';

const KEY = STORAGE_KEYS.voiceLobbies;
const ID = /^[A-Za-z0-9_-]{1,64}$/;

type Lobbies = AppState['прихожие'];

const SERVICE_REASONS: Readonly<Record<string, string>> = {
  switched: 'другое-устройство',
  timeout: 'тайм-аут',
  forbidden: 'закрыли',
  disconnected: 'отключили',
  lost: 'связь',
  closed: 'канал-удалён',
  kicked: 'нет-сервера',
  banned: 'нет-сервера',
  left: 'нет-сервера',
};

/** The lobby reason for a kick reason of the service, or null. */
export const причинаПрихожейИз = (serverReason: unknown): string | null =>
  (typeof serverReason === 'string' && Object.hasOwn(SERVICE_REASONS, serverReason) ? SERVICE_REASONS[serverReason] : null);

/** Reasons that close the lobby instead of explaining themselves in it. */
export const прихожаяЗапрещена = (reason: string | null | undefined): boolean => reason === 'канал-удалён' || reason === 'нет-сервера';

/** The lobby of the guild being viewed. */
export const прихожаяОткрытогоСервера = (state: AppState): Lobbies[string] | null =>
  (state.view === 'guild' && state.currentGuildId ? (state.прихожие[state.currentGuildId] ?? null) : null);

export function открытьПрихожую(guildId: string, channelId: string, причина: string | null = null): void {
  if (!ID.test(guildId) || !ID.test(channelId)) return;
  setView((state) => ({ прихожие: { ...state.прихожие, [guildId]: { channelId, причина } }, причинаКонцаЗвонка: null }));
}

/** Why the user's last call ended, for the lobby to say. */
export const rememberCallEnd = (причина: string | null): void => setView({ причинаКонцаЗвонка: причина });

/** Closes the lobby of a guild (the open one by default). */
export function закрытьПрихожую(guildId: string | null = app().currentGuildId): void {
  if (!guildId || !app().прихожие[guildId]) return;
  setView((state) => {
    const прихожие = { ...state.прихожие };
    delete прихожие[guildId];
    return { прихожие };
  });
}

const saved = (прихожие: Lobbies) => Object.fromEntries(Object.entries(прихожие).map(([guildId, lobby]) => [guildId, lobby.channelId]));

/** At the start of a session: the saved lobbies come back, and every later change is saved. */
export function keepLobbies(): () => void {
  const stored = readLocal<unknown>(KEY, {});
  const прихожие: Lobbies = {};
  if (stored && typeof stored === 'object' && !Array.isArray(stored)) {
    for (const [guildId, channelId] of Object.entries(stored)) {
      if (ID.test(guildId) && typeof channelId === 'string' && ID.test(channelId)) прихожие[guildId] = { channelId, причина: null };
    }
  }
  setView({ прихожие });
  return useApp.subscribe((state, previous) => {
    if (state.прихожие !== previous.прихожие) writeLocal(KEY, saved(state.прихожие));
  });
}
