// A channel's pins: the ids the feed marks, and the pinned messages themselves for the pins panel.
import { запрос } from '../../services/api/apiClient';
import { app } from '../core/useApp';
import { setChat } from './setChat';

export const ЗАКРЕПОВ_ПРЕДЕЛ = 20;

/** An equal list leaves the state alone, so views keyed on it do not redraw. */
export function setPinIds(channel: string, ids: readonly string[]): void {
  const current = app().pins[channel];
  if (current && current.length === ids.length && current.every((id, index) => id === ids[index])) return;
  setChat((state) => ({ pins: { ...state.pins, [channel]: [...ids] } }));
}

export async function loadPinIds(channel: string): Promise<string[] | null> {
  const outcome = await запрос(`/api/channels/${channel}/pin-ids`);
  if (!outcome.ok) return null;
  const body = (await outcome.json().catch(() => null)) as unknown;
  const list = Array.isArray(body) ? body : Array.isArray((body as { ids?: unknown } | null)?.ids) ? (body as { ids: unknown[] }).ids : null;
  if (!list) return null;
  const ids = list.filter((id): id is string => typeof id === 'string');
  setPinIds(channel, ids);
  return ids;
}

/** The pinned messages, from the answer `{pins}`; anything else is a failure (null). */
export async function loadPins(channel: string): Promise<unknown[] | null> {
  const outcome = await запрос(`/api/channels/${encodeURIComponent(channel)}/pins`);
  if (!outcome.ok) return null;
  const body = (await outcome.json().catch(() => null)) as { pins?: unknown } | null;
  return Array.isArray(body?.pins) ? body.pins : null;
}
