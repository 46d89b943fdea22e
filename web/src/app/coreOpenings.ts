// What the root reads from and asks of the core store: the server door it holds, the join application
// it opens, and joining by invite code. The root reaches the store only through this module.
import { create } from 'zustand';
import { запрос } from '../api/apiClient';

export interface ServerDoor {
  guildId: string;
  name: string;
  icon: string | null;
  members: number | null;
  badge: string | null;
  channelId?: string | null;
}

interface Openings {
  дверьСервера: ServerDoor | null;
  заявкаНаВход: { guildId: string; code: string } | null;
}

export const useCoreOpenings = create<Openings>(() => ({ дверьСервера: null, заявкаНаВход: null }));

export const показатьДверьСервера = (door: ServerDoor) => useCoreOpenings.setState({ дверьСервера: door });
export const закрытьДверьСервера = () => useCoreOpenings.setState({ дверьСервера: null });
export const открытьЗаявкуНаВход = (request: { guildId: string; code: string }) => useCoreOpenings.setState({ заявкаНаВход: request });

/** Joins by an invite code; true once the service took the person in. */
export async function join(code: string): Promise<boolean> {
  const outcome = await запрос(`/api/invites/${encodeURIComponent(code)}`, { method: 'POST' });
  if (!outcome.ok) return false;
  const body = (await outcome.json()) as { guildId?: unknown } | null;
  return typeof body?.guildId === 'string';
}

export async function joinGroup(code: string): Promise<boolean> {
  const outcome = await запрос(`/api/dm-invites/${encodeURIComponent(code)}`, { method: 'POST' });
  return outcome.ok;
}
