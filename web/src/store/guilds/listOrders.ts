// The manual order of conversations and servers and the collapsed categories: saved here at once and
// sent to the account so other devices follow.
import { запрос } from '../../services/api/apiClient';
import { writeLocal } from '../core/localWrites';
import { объяснитьОтказ } from '../view';
import { setDmOrder } from '../people';
import { orderBy } from '../../shared/orderBy';
import { app } from '../core/useApp';
import { setGuilds } from './setGuilds';
import { STORAGE_KEYS } from '../../shared/storageKeys';

const json = (body: unknown): RequestInit => ({ body: JSON.stringify(body), headers: { 'content-type': 'application/json' } });

/** The ids in their shown order with `id` moved next to `targetId`. */
export function moveInOrder(ids: readonly string[], id: string, targetId: string, side: 'before' | 'after'): string[] {
  if (id === targetId || !ids.includes(id) || !ids.includes(targetId)) return [...ids];
  const rest = ids.filter((item) => item !== id);
  const at = rest.indexOf(targetId) + (side === 'after' ? 1 : 0);
  rest.splice(at, 0, id);
  return rest;
}

export async function reorderDm(id: string, targetId: string, side: 'before' | 'after'): Promise<void> {
  const state = app();
  const order = moveInOrder(orderBy(state.dms, state.dmOrder).map((dm) => dm.id), id, targetId, side);
  setDmOrder(order);
  writeLocal(STORAGE_KEYS.dmOrder, order);
  const outcome = await запрос('/api/me/dm-order', { method: 'PUT', ...json({ order }) });
  if (!outcome.ok) await объяснитьОтказ('Порядок не сохранился', outcome);
}

export async function reorderGuild(id: string, targetId: string, side: 'before' | 'after'): Promise<void> {
  const state = app();
  const order = moveInOrder(orderBy(state.guilds, state.guildOrder).map((guild) => guild.id), id, targetId, side);
  setGuilds({ guildOrder: order });
  writeLocal(STORAGE_KEYS.guildOrder, order);
  const outcome = await запрос('/api/me/guild-order', { method: 'PUT', ...json({ order }) });
  if (!outcome.ok) await объяснитьОтказ('Порядок не сохранился', outcome);
}

let collapsedTimer: ReturnType<typeof setTimeout> | null = null;
let collapsedInFlight = 0;
/** The user's own change of collapsed categories is waiting or on its way. */
export const collapsedSavePending = (): boolean => collapsedTimer !== null || collapsedInFlight > 0;

export function toggleCollapsed(categoryId: string): void {
  const current = app().collapsed;
  const collapsed = current.includes(categoryId) ? current.filter((id) => id !== categoryId) : [...current, categoryId];
  setGuilds({ collapsed });
  writeLocal(STORAGE_KEYS.catCollapsedAll, collapsed);
  if (collapsedTimer !== null) clearTimeout(collapsedTimer);
  collapsedTimer = setTimeout(async () => {
    collapsedTimer = null;
    collapsedInFlight += 1;
    const outcome = await запрос('/api/me/collapsed', { method: 'PUT', ...json({ collapsed: app().collapsed }) }).finally(() => (collapsedInFlight -= 1));
    if (!outcome.ok) await объяснитьОтказ('Свёрнутое не сохранилось на других устройствах', outcome, { 0: 'Нет связи с сервером. Здесь список останется свёрнутым.' });
  }, 500);
}

/** Sign-out: a collapsed-categories save still waiting is not sent for the next account. */
export function resetListOrders(): void {
  if (collapsedTimer !== null) clearTimeout(collapsedTimer);
  collapsedTimer = null;
}
