// The last open channel of each guild, saved as [guildId, channelId] pairs, most recent last.
import { readLocal, writeLocal } from '../core/localWrites';
import { useApp } from '../core/useApp';
import { STORAGE_KEYS } from '../../shared/storageKeys';

const KEY = STORAGE_KEYS.lastChannel;
const LIMIT = 200;
const id = (value: unknown): value is string => typeof value === 'string' && value.length >= 1 && value.length <= 64;

function pairs(): [string, string][] {
  const saved = readLocal<unknown>(KEY, []);
  if (!Array.isArray(saved)) return [];
  return saved.filter((pair): pair is [string, string] => Array.isArray(pair) && pair.length === 2 && id(pair[0]) && id(pair[1])).slice(-LIMIT);
}

export function rememberedChannel(guildId: string): string | null {
  return pairs().find(([guild]) => guild === guildId)?.[1] ?? null;
}

export function запомнитьКанал(guildId: string, channelId: string): void {
  if (!id(guildId) || !id(channelId)) return;
  const list = pairs();
  if (list.at(-1)?.[0] === guildId && list.at(-1)?.[1] === channelId) return;
  writeLocal(KEY, [...list.filter(([guild]) => guild !== guildId), [guildId, channelId]].slice(-LIMIT));
}

/** Remembers every guild channel that becomes the open one; returns the unsubscribe. */
export function followLastChannel(): () => void {
  return useApp.subscribe((state, previous) => {
    const channelId = state.currentChannelId;
    if (state.view !== 'guild' || !channelId || !state.currentGuildId) return;
    if (channelId === previous.currentChannelId && state.view === previous.view) return;
    if (state.channelGuild[channelId] === state.currentGuildId) запомнитьКанал(state.currentGuildId, channelId);
  });
}
