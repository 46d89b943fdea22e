// The guild events store: scheduled and active events of the guilds the user looks at, their
// frames, reminders, changes, the interest mark and the calendar export.
import { create } from 'zustand';
import { запрос, type RequestOutcome } from '../../services/api/apiClient';
import { publicPageUrl } from '../../services/api/serviceOrigins';
import { guildEventOccurrenceCalendar, type CalendarEntry } from './eventCalendar';
import { guildEventDraftSchema } from './eventDraft';
import { GUILD_EVENT_LIMITS } from './eventLimits';
import { путьСобытия } from '../../shared/messages';
import { текстНеЗагрузилось } from '../../services/refusals/refusalTexts';
import { sessionGeneration } from '../../services/session/signOutCleanup';
import { captureSessionOwner } from '../../services/session/useSession';
import type { GatewayFrame } from '../../services/gateway/frame';
import type { Toast } from '../core/types';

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
  снимок: readonly unknown[] | null;
}

export type EventWindow = 'создать' | 'список' | { событие: string };

interface EventsState {
  сервера: Record<string, GuildState>;
  окно: { guildId: string; что: EventWindow; раз: number } | null;
  поколение: number;
  пересев: number;
}

export type EventOutcome<T> = { ok: true; данные: T } | { ok: false; текст: string; код: string | null };

export const useGuildEvents = create<EventsState>()(() => ({ сервера: {}, окно: null, поколение: sessionGeneration(), пересев: 0 }));

const REMINDERS_KEPT = 200;
const reminded: string[] = [];

interface Load {
  promise: Promise<void>;
  generation: number;
  owner: () => boolean;
  stop: AbortController;
}
const loads = new Map<string, Load>();

export function isGuildEvent(value: unknown): value is GuildEvent {
  if (value === null || typeof value !== 'object') return false;
  const record = value as Record<string, unknown>;
  return (
    ['id', 'guildId', 'name', 'startsAt', 'status'].every((key) => typeof record[key] === 'string') &&
    typeof record.revision === 'number' &&
    typeof record.occurrence === 'number'
  );
}

const byId = (a: { id: string }, b: { id: string }) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0);

export function поПорядку(events: readonly GuildEvent[]): GuildEvent[] {
  return [...events].sort(
    (a, b) => (a.status === 'active' ? 0 : 1) - (b.status === 'active' ? 0 : 1) || Date.parse(a.startsAt) - Date.parse(b.startsAt) || byId(a, b),
  );
}

const live = (event: GuildEvent) => event.status === 'scheduled' || event.status === 'active';

/** The state of this sign-in; another generation's state is dropped on first access. */
function current(): EventsState {
  const state = useGuildEvents.getState();
  if (state.поколение === sessionGeneration()) return state;
  for (const load of loads.values()) load.stop.abort();
  loads.clear();
  useGuildEvents.setState({ сервера: {}, окно: null, поколение: sessionGeneration() });
  return useGuildEvents.getState();
}

const empty = (): GuildState => ({ events: [], мои: null, чтение: 'нет', ошибка: null, снимок: null });

function setGuild(guildId: string, change: (state: GuildState) => GuildState): void {
  current();
  useGuildEvents.setState((state) => ({ сервера: { ...state.сервера, [guildId]: change(state.сервера[guildId] ?? empty()) } }));
}

/** Changes only a guild that already has state. */
function patchGuild(guildId: string, change: (state: GuildState) => GuildState): void {
  if (current().сервера[guildId]) setGuild(guildId, change);
}

function upsert(event: GuildEvent): void {
  patchGuild(event.guildId, (state) => {
    const stored = state.events.find((item) => item.id === event.id);
    if (stored && stored.revision > event.revision && stored.occurrence >= event.occurrence) return state;
    const events = state.events.filter((item) => item.id !== event.id);
    if (live(event)) events.push(event);
    return { ...state, events: поПорядку(events) };
  });
}

export function засеять(guildId: string, events: readonly unknown[]): void {
  const known = current().сервера[guildId]?.снимок;
  if (known && JSON.stringify(known) === JSON.stringify(events)) return;
  setGuild(guildId, (state) => ({ ...state, events: поПорядку(events.filter(isGuildEvent).filter(live)), снимок: events }));
}

const noAnswer = (status: number): Pick<RequestOutcome, 'status' | 'отказ' | 'ждатьМс'> => ({ status, отказ: null, ждатьМс: 0 });

function validAnswer(body: unknown, guildId: string): { events: GuildEvent[]; interested: string[] } | null {
  const { events, interested } = (body ?? {}) as { events?: unknown; interested?: unknown };
  if (!Array.isArray(events) || !Array.isArray(interested)) return null;
  if (events.length > GUILD_EVENT_LIMITS.scheduled || interested.length > GUILD_EVENT_LIMITS.scheduled) return null;
  if (!events.every((event) => isGuildEvent(event) && event.guildId === guildId)) return null;
  if (!interested.every((id) => typeof id === 'string')) return null;
  return { events: events as GuildEvent[], interested: interested as string[] };
}

export function загрузить(guildId: string): Promise<void> {
  const generation = current().поколение;
  const running = loads.get(guildId);
  if (running) {
    if (running.generation === generation && running.owner()) return running.promise;
    setGuild(guildId, (state) => ({ ...state, ошибка: текстНеЗагрузилось(noAnswer(503)) }));
    return Promise.resolve();
  }
  const load: Load = { promise: Promise.resolve(), generation, owner: captureSessionOwner(), stop: new AbortController() };
  load.promise = read(guildId, load);
  loads.set(guildId, load);
  return load.promise;
}

async function read(guildId: string, load: Load): Promise<void> {
  setGuild(guildId, (state) => ({ ...state, чтение: state.чтение === 'есть' ? 'есть' : 'идёт' }));
  const seeded = current().сервера[guildId]?.снимок ?? null;
  const outcome = await запрос(`/api/guilds/${encodeURIComponent(guildId)}/events`, { signal: load.stop.signal });
  const answer = outcome.ok ? validAnswer(await outcome.json(), guildId) : null;
  if (loads.get(guildId) === load) loads.delete(guildId);
  if (load.stop.signal.aborted || load.generation !== sessionGeneration() || !load.owner()) return;
  const state = current().сервера[guildId];
  if (!state) return;
  if (state.снимок !== seeded) {
    if (state.чтение === 'идёт') setGuild(guildId, (now) => ({ ...now, чтение: 'нет', ошибка: текстНеЗагрузилось(noAnswer(409)) }));
    return;
  }
  if (!answer) {
    const ошибка = текстНеЗагрузилось(outcome.ok ? noAnswer(0) : outcome);
    setGuild(guildId, (now) => ({ ...now, ошибка, чтение: now.мои ? 'есть' : 'нет' }));
    return;
  }
  setGuild(guildId, (now) => ({
    ...now,
    events: поПорядку(answer.events.filter(live)),
    мои: Object.fromEntries(answer.interested.map((id) => [id, true as const])),
    чтение: 'есть',
    ошибка: null,
  }));
}

export function забытьСервер(guildId: string): void {
  loads.get(guildId)?.stop.abort();
  loads.delete(guildId);
  current();
  useGuildEvents.setState((state) => {
    const сервера = { ...state.сервера };
    delete сервера[guildId];
    return { сервера };
  });
}

/** After a reconnect only the open dialog's guild stays, and it is read again. */
export function послеОбрываСобытий(): void {
  for (const load of loads.values()) load.stop.abort();
  loads.clear();
  const kept = current().окно?.guildId ?? null;
  useGuildEvents.setState((state) => ({
    сервера: kept && state.сервера[kept] ? { [kept]: state.сервера[kept] } : {},
    пересев: state.пересев + 1,
  }));
  if (kept) void загрузить(kept);
}

export function открытьСобытия(guildId: string, что: EventWindow = 'список'): void {
  const раз = (current().окно?.раз ?? 0) + 1;
  useGuildEvents.setState({ окно: { guildId, что, раз } });
}

export function закрытьСобытия(): void {
  current();
  useGuildEvents.setState({ окно: null });
}

export interface EventCallbacks {
  тост: (toast: Toast) => void;
  уведомить: (title: string, body: string, options: { tag: string; url: string; onClick: () => void }) => void;
  наСервер: (guildId: string) => void;
}

function remind(event: GuildEvent, phase: 'live' | 'soon', hooks: EventCallbacks): void {
  const key = `${event.id}:${event.occurrence}:${phase}`;
  if (reminded.includes(key)) return;
  reminded.push(key);
  if (reminded.length > REMINDERS_KEPT) reminded.shift();
  const place = event.location ?? 'Голосовой канал';
  const title = phase === 'live' ? 'Событие началось' : 'Скоро событие';
  const body = phase === 'live' ? `${event.name} · ${place}` : `${event.name} · через 15 минут · ${place}`;
  const open = () => {
    hooks.наСервер(event.guildId);
    открытьСобытия(event.guildId, { событие: event.id });
  };
  hooks.тост({
    id: `event:${event.id}:${event.occurrence}`,
    вид: 'служебное',
    тон: 'сведение',
    authorName: title,
    where: title,
    preview: body,
    действие: { label: 'Открыть событие', сделать: open },
  });
  hooks.уведомить(title, body, { tag: `event:${event.id}:${event.occurrence}`, url: путьСобытия(event.guildId, event.id), onClick: open });
}

export function принятьКадрСобытия(frame: GatewayFrame, hooks: EventCallbacks): void {
  const d = frame.d as Record<string, unknown> | null;
  if (!d || typeof d !== 'object') return;
  const { guildId, id, n } = d;
  if (frame.t === 'event:upsert' && isGuildEvent(d.event)) upsert(d.event);
  else if (frame.t === 'event:gone' && typeof guildId === 'string' && typeof id === 'string') {
    patchGuild(guildId, (state) => ({ ...state, events: state.events.filter((event) => event.id !== id) }));
  } else if (frame.t === 'event:count' && typeof guildId === 'string' && typeof id === 'string' && typeof n === 'number' && Number.isFinite(n)) {
    patchGuild(guildId, (state) => ({ ...state, events: state.events.map((event) => (event.id === id ? { ...event, interested: Math.max(0, n) } : event)) }));
  } else if (frame.t === 'event:remind' && isGuildEvent(d.event) && (d.phase === 'live' || d.phase === 'soon')) {
    upsert(d.event);
    remind(d.event, d.phase, hooks);
  }
}

// Changes.
const guildPath = (guildId: string) => `/api/guilds/${encodeURIComponent(guildId)}/events`;
const eventPath = (guildId: string, id: string) => `${guildPath(guildId)}/${encodeURIComponent(id)}`;
const withBody = (method: string, body: unknown): RequestInit => ({ method, body: JSON.stringify(body), headers: { 'content-type': 'application/json' } });

function refused(outcome: Pick<RequestOutcome, 'status' | 'отказ' | 'ждатьМс'>): { ok: false; текст: string; код: string | null } {
  const код = outcome.отказ?.error;
  return { ok: false, текст: текстНеЗагрузилось(outcome), код: typeof код === 'string' ? код : null };
}

function checkedDraft(draft: unknown): { ok: true; draft: unknown } | { ok: false; текст: string; код: null } {
  const parsed = guildEventDraftSchema.safeParse(draft);
  return parsed.success ? { ok: true, draft: parsed.data } : { ok: false, текст: parsed.error.issues[0].message, код: null };
}

/** Sends a change whose answer carries the changed event ({event}, optional when `eventOptional`). */
async function change(guildId: string, path: string, init: RequestInit, eventOptional: boolean): Promise<EventOutcome<GuildEvent | null>> {
  const generation = sessionGeneration();
  const outcome = await запрос(path, init);
  if (!outcome.ok) return refused(outcome);
  const body = (await outcome.json()) as { event?: unknown } | null;
  const event = body?.event;
  const valid = isGuildEvent(event) && event.guildId === guildId;
  if (!valid && !(eventOptional && event === undefined && body !== null)) return refused(outcome);
  if (!valid) return { ok: true, данные: null };
  if (generation === sessionGeneration()) upsert(event);
  return { ok: true, данные: event };
}

export async function создатьСобытие(guildId: string, draft: unknown): Promise<EventOutcome<GuildEvent | null>> {
  const checked = checkedDraft(draft);
  if (!checked.ok) return checked;
  return change(guildId, guildPath(guildId), withBody('POST', { draft: checked.draft }), false);
}

export async function правитьСобытие(guildId: string, id: string, draft: unknown, revision: number): Promise<EventOutcome<GuildEvent | null>> {
  const checked = checkedDraft(draft);
  if (!checked.ok) return checked;
  return change(guildId, eventPath(guildId, id), withBody('PUT', { draft: checked.draft, revision }), false);
}

export function сменитьСостояние(guildId: string, id: string, to: string, scope: 'series' | 'occurrence' = 'series'): Promise<EventOutcome<GuildEvent | null>> {
  return change(guildId, `${eventPath(guildId, id)}/status`, withBody('POST', { to, scope }), true);
}

function setInterest(guildId: string, id: string, on: boolean, interested: (count: number) => number): void {
  patchGuild(guildId, (state) => {
    const мои = { ...(state.мои ?? {}) };
    if (on) мои[id] = true;
    else delete мои[id];
    return { ...state, мои, events: state.events.map((event) => (event.id === id ? { ...event, interested: interested(event.interested ?? 0) } : event)) };
  });
}

export async function отметитьИнтерес(guildId: string, id: string, on: boolean): Promise<EventOutcome<{ interested: number | null; me: boolean }>> {
  const state = current().сервера[guildId];
  if (!!state?.мои?.[id] === on) {
    const event = state?.events.find((item) => item.id === id);
    return { ok: true, данные: { interested: event?.interested ?? null, me: on } };
  }
  const generation = sessionGeneration();
  setInterest(guildId, id, on, (count) => Math.max(0, count + (on ? 1 : -1)));
  const outcome = await запрос(`${eventPath(guildId, id)}/interest`, { method: on ? 'PUT' : 'DELETE' });
  if (generation !== sessionGeneration()) return refused(noAnswer(0));
  if (!outcome.ok) {
    setInterest(guildId, id, !on, (count) => Math.max(0, count + (on ? -1 : 1)));
    return refused(outcome);
  }
  const body = (await outcome.json()) as { interested?: unknown; me?: unknown } | null;
  const me = typeof body?.me === 'boolean' ? body.me : on;
  const interested = typeof body?.interested === 'number' && Number.isFinite(body.interested) ? Math.max(0, body.interested) : null;
  setInterest(guildId, id, me, (count) => interested ?? count);
  return { ok: true, данные: { interested, me } };
}

export interface InterestedUser {
  id: string;
  name: string;
  avatar: string | null;
}

const isPerson = (value: unknown): value is InterestedUser => {
  const person = value as Record<string, unknown> | null;
  return !!person && typeof person.id === 'string' && typeof person.name === 'string' && (person.avatar === null || typeof person.avatar === 'string');
};

export async function интересующиеся(guildId: string, id: string, after?: string): Promise<EventOutcome<{ users: InterestedUser[]; next: string | null }>> {
  const query = after === undefined ? '' : `?after=${encodeURIComponent(after)}`;
  const outcome = await запрос(`${eventPath(guildId, id)}/interested${query}`);
  if (!outcome.ok) return refused(outcome);
  const body = (await outcome.json()) as { users?: unknown; next?: unknown } | null;
  const users = body?.users;
  const next = body?.next ?? null;
  if (!Array.isArray(users) || users.length > GUILD_EVENT_LIMITS.interestedPage || !users.every(isPerson) || (next !== null && typeof next !== 'string')) {
    return refused(outcome);
  }
  return { ok: true, данные: { users, next } };
}

/** The guild's card line: how many events pass the filter and the nearest of them. */
export function сводкаСобытийКарточки(
  events: readonly GuildEvent[],
  guildId: string,
  filter: (event: GuildEvent) => boolean,
): { всего: number; ближайшее: GuildEvent } | null {
  const shown = events.filter((event) => event.guildId === guildId && live(event) && Number.isFinite(Date.parse(event.startsAt)) && filter(event));
  if (shown.length === 0) return null;
  const ближайшее =
    shown.find((event) => event.status === 'active') ??
    [...shown].sort((a, b) => Date.parse(a.startsAt) - Date.parse(b.startsAt) || byId(a, b))[0];
  return { всего: shown.length, ближайшее };
}

// Links and the calendar file.
export function ссылкаНаСобытие(event: GuildEvent): string {
  return publicPageUrl(путьСобытия(event.guildId, event.id));
}

const HOUR_MS = 3_600_000;
const endOf = (event: GuildEvent) => event.endsAt ?? new Date(Date.parse(event.startsAt) + HOUR_MS).toISOString();
const compact = (iso: string) => new Date(iso).toISOString().replace(/[-:]/g, '').replace(/\.\d{3}/, '');

export function googleCalendarLink(event: GuildEvent): string {
  const params = new URLSearchParams({
    action: 'TEMPLATE',
    text: event.name,
    dates: `${compact(event.startsAt)}/${compact(endOf(event))}`,
    details: [event.description ?? '', ссылкаНаСобытие(event)].filter((part) => part !== '').join('\n\n'),
  });
  if (event.location) params.set('location', event.location);
  return `https://calendar.google.com/calendar/render?${params.toString()}`;
}

/** The event's occurrence as an iCalendar file (one hour long without an end); throws when the record cannot make a valid one. */
export function календарь(event: GuildEvent): { имя: string; данные: Blob } {
  const file = guildEventOccurrenceCalendar(
    {
      eventId: event.id,
      occurrence: event.occurrence,
      revision: event.revision,
      status: event.status as CalendarEntry['status'],
      name: event.name,
      description: event.description ?? null,
      startsAt: event.startsAt,
      endsAt: endOf(event),
      location: event.location ?? null,
      url: ссылкаНаСобытие(event).replace(/^http:/, 'https:'),
    },
    Date.now(),
  );
  return { имя: file.filename, данные: new Blob([file.content], { type: file.mime }) };
}
