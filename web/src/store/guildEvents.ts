// The guild events store: scheduled and active events of the guilds the user looks at, their
// frames, reminders and the interest mark.
import { create } from 'zustand';
import { запрос } from '../api/apiClient';
import { GUILD_EVENT_LIMITS } from '../shared/limits';
import { путьСобытия } from '../shared/messages';
import { текстНеЗагрузилось } from '../refusals/refusalTexts';
import { sessionGeneration } from '../session/signOutCleanup';
import type { GatewayFrame } from '../gateway/frame';
import type { Toast } from './types';

export interface GuildEvent {
  id: string;
  guildId: string;
  name: string;
  startsAt: string;
  endsAt?: string | null;
  status: string;
  revision: number;
  occurrence: number;
  interested?: number;
  location?: string | null;
  description?: string | null;
  [field: string]: unknown;
}

interface GuildState {
  events: GuildEvent[];
  мои: Record<string, true> | null;
  чтение: 'нет' | 'идёт' | 'есть';
  ошибка: string | null;
}

interface EventsState {
  сервера: Record<string, GuildState>;
  поколение: number;
  пересев: number;
}

export const useGuildEvents = create<EventsState>()(() => ({ сервера: {}, поколение: sessionGeneration(), пересев: 0 }));

const reminded: string[] = [];

export function isGuildEvent(value: unknown): value is GuildEvent {
  if (value === null || typeof value !== 'object') return false;
  const record = value as Record<string, unknown>;
  return (
    ['id', 'guildId', 'name', 'startsAt', 'status'].every((key) => typeof record[key] === 'string') &&
    typeof record.revision === 'number' &&
    typeof record.occurrence === 'number'
  );
}

export function поПорядку(events: readonly GuildEvent[]): GuildEvent[] {
  return [...events].sort(
    (a, b) =>
      (a.status === 'active' ? 0 : 1) - (b.status === 'active' ? 0 : 1) ||
      Date.parse(a.startsAt) - Date.parse(b.startsAt) ||
      (a.id < b.id ? -1 : a.id > b.id ? 1 : 0),
  );
}

const live = (event: GuildEvent) => event.status === 'scheduled' || event.status === 'active';

function guildState(guildId: string): GuildState | undefined {
  const state = useGuildEvents.getState();
  if (state.поколение !== sessionGeneration()) {
    useGuildEvents.setState({ сервера: {}, поколение: sessionGeneration() });
    return undefined;
  }
  return state.сервера[guildId];
}

function setGuild(guildId: string, change: (current: GuildState) => GuildState): void {
  useGuildEvents.setState((state) => {
    const current = state.сервера[guildId] ?? { events: [], мои: null, чтение: 'нет', ошибка: null };
    return { сервера: { ...state.сервера, [guildId]: change(current) } };
  });
}

function upsert(event: GuildEvent): void {
  if (!guildState(event.guildId)) return;
  setGuild(event.guildId, (current) => {
    const stored = current.events.find((item) => item.id === event.id);
    if (stored && stored.revision > event.revision && stored.occurrence >= event.occurrence) return current;
    const events = current.events.filter((item) => item.id !== event.id);
    if (live(event)) events.push(event);
    return { ...current, events: поПорядку(events) };
  });
}

export function засеять(guildId: string, events: readonly unknown[]): void {
  setGuild(guildId, (current) => ({ ...current, events: поПорядку(events.filter(isGuildEvent).filter(live)) }));
}

export async function загрузить(guildId: string): Promise<void> {
  const generation = sessionGeneration();
  setGuild(guildId, (current) => ({ ...current, чтение: current.чтение === 'есть' ? 'есть' : 'идёт' }));
  const outcome = await запрос(`/api/guilds/${encodeURIComponent(guildId)}/events`);
  if (generation !== sessionGeneration()) return;
  if (!outcome.ok) {
    setGuild(guildId, (current) => ({ ...current, ошибка: текстНеЗагрузилось(outcome), чтение: current.мои ? 'есть' : 'нет' }));
    return;
  }
  const body = (await outcome.json()) as { events?: unknown; interested?: unknown } | null;
  const events = Array.isArray(body?.events) ? body.events : null;
  const interested = Array.isArray(body?.interested) ? body.interested : null;
  if (
    !events ||
    !interested ||
    events.length > GUILD_EVENT_LIMITS.scheduled ||
    interested.length > GUILD_EVENT_LIMITS.scheduled ||
    !events.every((event) => isGuildEvent(event) && event.guildId === guildId) ||
    !interested.every((id) => typeof id === 'string')
  ) {
    setGuild(guildId, (current) => ({ ...current, ошибка: текстНеЗагрузилось({ status: 0, отказ: null, ждатьМс: 0 }), чтение: 'нет' }));
    return;
  }
  setGuild(guildId, () => ({
    events: поПорядку((events as GuildEvent[]).filter(live)),
    мои: Object.fromEntries((interested as string[]).map((id) => [id, true as const])),
    чтение: 'есть',
    ошибка: null,
  }));
}

export function принятьКадрСобытия(frame: GatewayFrame, hooks: { тост: (toast: Toast) => void }): void {
  const d = frame.d as Record<string, unknown> | null;
  if (!d || typeof d !== 'object') return;
  if (frame.t === 'event:upsert' && isGuildEvent(d.event)) upsert(d.event);
  else if (frame.t === 'event:gone' && typeof d.guildId === 'string' && guildState(d.guildId)) {
    setGuild(d.guildId, (current) => ({ ...current, events: current.events.filter((event) => event.id !== d.id) }));
  } else if (frame.t === 'event:count' && typeof d.guildId === 'string' && typeof d.n === 'number' && guildState(d.guildId)) {
    setGuild(d.guildId, (current) => ({
      ...current,
      events: current.events.map((event) => (event.id === d.id ? { ...event, interested: Math.max(0, d.n as number) } : event)),
    }));
  } else if (frame.t === 'event:remind' && isGuildEvent(d.event) && (d.phase === 'live' || d.phase === 'soon')) {
    const event = d.event;
    upsert(event);
    const key = `${event.id}:${event.occurrence}:${d.phase}`;
    if (reminded.includes(key)) return;
    reminded.push(key);
    if (reminded.length > 200) reminded.shift();
    const place = event.location ?? 'Голосовой канал';
    const title = d.phase === 'live' ? 'Событие началось' : 'Скоро событие';
    hooks.тост({
      id: `event:${event.id}:${event.occurrence}`,
      вид: 'служебное',
      тон: 'сведение',
      authorName: title,
      where: title,
      preview: d.phase === 'live' ? `${event.name} · ${place}` : `${event.name} · через 15 минут · ${place}`,
    });
  }
}

export async function отметитьИнтерес(guildId: string, id: string, on: boolean): Promise<{ ok: boolean; текст?: string }> {
  const current = guildState(guildId);
  if (!current) return { ok: false };
  if (!!current.мои?.[id] === on) return { ok: true };
  const generation = sessionGeneration();
  const apply = (want: boolean) =>
    setGuild(guildId, (state) => {
      const мои = { ...(state.мои ?? {}) };
      if (want) мои[id] = true;
      else delete мои[id];
      return {
        ...state,
        мои,
        events: state.events.map((event) => (event.id === id ? { ...event, interested: Math.max(0, (event.interested ?? 0) + (want ? 1 : -1)) } : event)),
      };
    });
  apply(on);
  const outcome = await запрос(`/api/guilds/${encodeURIComponent(guildId)}/events/${encodeURIComponent(id)}/interest`, { method: on ? 'PUT' : 'DELETE' });
  if (generation !== sessionGeneration()) return { ok: false };
  if (!outcome.ok) {
    apply(!on);
    return { ok: false, текст: текстНеЗагрузилось(outcome) };
  }
  const body = (await outcome.json()) as { interested?: unknown; me?: unknown } | null;
  if (body && typeof body.interested === 'number') {
    setGuild(guildId, (state) => ({ ...state, events: state.events.map((event) => (event.id === id ? { ...event, interested: body.interested as number } : event)) }));
  }
  return { ok: true };
}

export function ссылкаНаСобытие(event: GuildEvent): string {
  return `${typeof location === 'undefined' ? 'https://quoval.ru' : location.origin}${путьСобытия(event.guildId, event.id)}`;
}

const compact = (iso: string) => new Date(iso).toISOString().replace(/[-:]/g, '').replace(/\.\d{3}/, '');

export function ссылкаGoogle(event: GuildEvent): string {
  const end = event.endsAt ?? new Date(Date.parse(event.startsAt) + 3_600_000).toISOString();
  const params = new URLSearchParams({
    action: 'TEMPLATE',
    text: event.name,
    dates: `${compact(event.startsAt)}/${compact(end)}`,
    details: [event.description ?? '', ссылкаНаСобытие(event)].filter((part) => part !== '').join('\n\n'),
  });
  if (event.location) params.set('location', event.location);
  return `https://calendar.google.com/calendar/render?${params.toString()}`;
}

export function послеОбрываСобытий(): void {
  useGuildEvents.setState((state) => ({ сервера: {}, пересев: state.пересев + 1 }));
}

export function забытьСервер(guildId: string): void {
  useGuildEvents.setState((state) => {
    const сервера = { ...state.сервера };
    delete сервера[guildId];
    return { сервера };
  });
}
