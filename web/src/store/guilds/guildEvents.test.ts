// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import {
  useGuildEvents,
  загрузить,
  засеять,
  забытьСервер,
  интересующиеся,
  календарь,
  открытьСобытия,
  отметитьИнтерес,
  послеОбрываСобытий,
  правитьСобытие,
  принятьКадрСобытия,
  сводкаСобытийКарточки,
  создатьСобытие,
  сменитьСостояние,
  googleCalendarLink,
  type GuildEvent,
} from './guildEvents';
import { rest, setupRestStub, type Answer } from '../core/restStubForTests';

setupRestStub();
beforeEach(() => {
  useGuildEvents.setState({ сервера: {}, окно: null });
});

const U = '3f2504e0-4f89-41d3-9a0c-0305e82c3301';
const event = (extra: Partial<GuildEvent> = {}): GuildEvent => ({
  id: 'e1',
  guildId: 'g1',
  name: 'Игра',
  startsAt: '2030-05-01T18:00:00.000Z',
  status: 'scheduled',
  revision: 1,
  occurrence: 1,
  interested: 3,
  ...extra,
});
const draft = {
  kind: 'voice',
  name: 'Игра',
  description: null,
  privacy: 'guild-only',
  startsAt: '2030-05-01T18:00:00Z',
  timeZone: 'UTC',
  cover: null,
  recurrence: null,
  channelId: 'v1',
  location: null,
  endsAt: null,
};
const guild = (id = 'g1') => useGuildEvents.getState().сервера[id];
const hooks = () => ({ тост: vi.fn(), уведомить: vi.fn(), наСервер: vi.fn() });

function held(): { answer: (value: Answer) => void } {
  const gate: { answer: (value: Answer) => void } = { answer: () => undefined };
  vi.stubGlobal(
    'fetch',
    vi.fn(
      (url: string, init: RequestInit = {}) =>
        new Promise<Response>((resolve, reject) => {
          rest.fetches.push({ url, method: init.method ?? 'GET', body: undefined });
          init.signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
          gate.answer = ({ status, body }) => resolve(new Response(JSON.stringify(body ?? {}), { status, headers: { 'content-type': 'application/json' } }));
        }),
    ),
  );
  return gate;
}

describe('loading', () => {
  it('takes the live events in order and the interests', async () => {
    const list = [event({ id: 'b', startsAt: '2030-01-02T00:00:00Z' }), event({ id: 'a', status: 'active', startsAt: '2030-03-01T00:00:00Z' }), event({ id: 'c', status: 'completed' })];
    rest.answer = () => ({ status: 200, body: { events: list, interested: ['b'] } });
    await загрузить('g1');
    expect(guild()).toMatchObject({ чтение: 'есть', ошибка: null, мои: { b: true } });
    expect(guild().events.map((item) => item.id)).toEqual(['a', 'b']);
  });

  it.each([
    [{ status: 200, body: { events: [event({ guildId: 'g2' })], interested: [] } }, 'Нет связи с сервером.'],
    [{ status: 200, body: { events: Array.from({ length: 101 }, (_, i) => event({ id: `e${i}` })), interested: [] } }, 'Нет связи с сервером.'],
    [{ status: 200, body: { events: [], interested: [7] } }, 'Нет связи с сервером.'],
    [{ status: 403, body: { error: 'forbidden' } }, 'Не хватает прав.'],
  ])('a refused or unusable answer %# leaves the text and nothing read', async (answer, text) => {
    rest.answer = () => answer;
    await загрузить('g1');
    expect(guild()).toMatchObject({ чтение: 'нет', ошибка: text, events: [] });
  });

  it('a second call joins the running load; forgetting the guild cancels it', async () => {
    held();
    const first = загрузить('g1');
    expect(загрузить('g1')).toBe(first);
    expect(guild().чтение).toBe('идёт');
    забытьСервер('g1');
    await first;
    expect(guild()).toBeUndefined();
    expect(rest.fetches).toHaveLength(1);
  });

  it('a load whose seeded list changed meanwhile is dropped as superseded', async () => {
    const gate = held();
    const load = загрузить('g1');
    засеять('g1', [event({ name: 'из сервера' })]);
    gate.answer({ status: 200, body: { events: [event({ name: 'из ответа' })], interested: [] } });
    await load;
    expect(guild().events[0].name).toBe('из сервера');
    expect(guild()).toMatchObject({ чтение: 'нет', ошибка: 'Не удалось загрузить данные. Попробуйте ещё раз.' });
  });

  it('a reconnect keeps and re-reads only the open dialog\'s guild', async () => {
    засеять('g1', [event()]);
    засеять('g2', [event({ guildId: 'g2' })]);
    открытьСобытия('g2');
    rest.answer = () => ({ status: 200, body: { events: [], interested: [] } });
    послеОбрываСобытий();
    expect(guild('g1')).toBeUndefined();
    expect(useGuildEvents.getState().пересев).toBeGreaterThan(0);
    await vi.waitFor(() => expect(guild('g2').чтение).toBe('есть'));
    expect(rest.fetches.map((fetch) => fetch.url)).toEqual(['/api/guilds/g2/events']);
  });

  it('seeding the same list twice changes nothing', () => {
    засеять('g1', [event()]);
    const first = guild();
    засеять('g1', [event()]);
    expect(guild()).toBe(first);
  });
});

describe('frames', () => {
  it.each([
    ['a lower revision of the same occurrence is kept out', { revision: 0, name: 'старое' }, 'Игра'],
    ['a new occurrence with a lower revision replaces', { revision: 0, occurrence: 2, name: 'следующее' }, 'следующее'],
    ['a higher revision replaces', { revision: 2, name: 'новое' }, 'новое'],
  ])('%s', (_, change, name) => {
    засеять('g1', [event()]);
    принятьКадрСобытия({ t: 'event:upsert', d: { event: event(change) } }, hooks());
    expect(guild().events.map((item) => item.name)).toEqual([name]);
  });

  it('frames for a guild without state, or of other kinds, change nothing', () => {
    принятьКадрСобытия({ t: 'event:upsert', d: { event: event({ guildId: 'g9' }) } }, hooks());
    принятьКадрСобытия({ t: 'event:count', d: { guildId: 'g9', id: 'e1', n: 5 } }, hooks());
    expect(guild('g9')).toBeUndefined();
    засеять('g1', [event()]);
    принятьКадрСобытия({ t: 'event:whatever', d: { guildId: 'g1', id: 'e1' } }, hooks());
    expect(guild().events).toHaveLength(1);
  });

  it('counts stay non-negative, a finished event and a gone one leave the list', () => {
    засеять('g1', [event(), event({ id: 'e2' })]);
    принятьКадрСобытия({ t: 'event:count', d: { guildId: 'g1', id: 'e1', n: -4 } }, hooks());
    expect(guild().events[0].interested).toBe(0);
    принятьКадрСобытия({ t: 'event:upsert', d: { event: event({ revision: 2, status: 'canceled' }) } }, hooks());
    принятьКадрСобытия({ t: 'event:gone', d: { guildId: 'g1', id: 'e2' } }, hooks());
    expect(guild().events).toEqual([]);
  });

  it('a reminder is announced once per occurrence and phase; its action opens the event', () => {
    const calls = hooks();
    const live = event({ id: 'r1', location: 'Парк' });
    принятьКадрСобытия({ t: 'event:remind', d: { event: live, phase: 'live' } }, calls);
    принятьКадрСобытия({ t: 'event:remind', d: { event: live, phase: 'live' } }, calls);
    принятьКадрСобытия({ t: 'event:remind', d: { event: live, phase: 'soon' } }, calls);
    expect(calls.тост).toHaveBeenCalledTimes(2);
    expect(calls.тост.mock.calls[0][0]).toMatchObject({ id: 'event:r1:1', authorName: 'Событие началось', where: 'Событие началось', preview: 'Игра · Парк', тон: 'сведение' });
    expect(calls.уведомить.mock.calls[1]).toEqual(['Скоро событие', 'Игра · через 15 минут · Парк', expect.objectContaining({ tag: 'event:r1:1', url: '/events/g1/r1' })]);
    calls.тост.mock.calls[0][0].действие.сделать();
    expect(calls.наСервер).toHaveBeenCalledWith('g1');
    expect(useGuildEvents.getState().окно).toMatchObject({ guildId: 'g1', что: { событие: 'r1' } });
  });
});

describe('changes', () => {
  it('a created event is upserted; the draft goes cleaned under "draft"', async () => {
    засеять('g1', []);
    rest.answer = () => ({ status: 201, body: { event: event({ id: 'n1' }) } });
    expect(await создатьСобытие('g1', { ...draft, name: ' Игра ' })).toMatchObject({ ok: true, данные: { id: 'n1' } });
    expect(rest.fetches[0]).toMatchObject({ method: 'POST', url: '/api/guilds/g1/events', body: { draft: { name: 'Игра' } } });
    expect(guild().events.map((item) => item.id)).toEqual(['n1']);
  });

  it.each([
    [{ status: 409, body: { error: 'event-stale' } }, 'Событие только что изменил кто-то другой. Откройте его заново и повторите правку.', 'event-stale'],
    [{ status: 403, body: { error: 'no-manage-events' } }, 'Менять это событие нельзя — нужно право «Управлять событиями».', 'no-manage-events'],
    [{ status: 0 }, 'Нет связи с сервером.', null],
    [{ status: 200, body: { event: { id: 'x' } } }, 'Не удалось загрузить данные. Попробуйте ещё раз.', null],
  ])('an edit answered %o gives its words', async (answer, текст, код) => {
    rest.answer = () => answer;
    expect(await правитьСобытие('g1', 'e1', draft, 3)).toEqual({ ok: false, текст, код });
    expect(rest.fetches[0]).toMatchObject({ method: 'PUT', url: '/api/guilds/g1/events/e1', body: { revision: 3 } });
  });

  it('an invalid draft is refused with its words and sends nothing', async () => {
    expect(await создатьСобытие('g1', { ...draft, endsAt: '2030-05-01T17:00:00Z' })).toEqual({ ok: false, текст: 'Конец должен быть позже начала.', код: null });
    expect(rest.fetches).toEqual([]);
  });

  it('a state change may answer without an event', async () => {
    rest.answer = () => ({ status: 200, body: {} });
    expect(await сменитьСостояние('g1', 'e1', 'canceled')).toEqual({ ok: true, данные: null });
    expect(rest.fetches[0]).toMatchObject({ method: 'POST', url: '/api/guilds/g1/events/e1/status', body: { to: 'canceled', scope: 'series' } });
  });

  it('interest shows at once, takes the answer, and is undone on refusal', async () => {
    засеять('g1', [event()]);
    rest.answer = () => ({ status: 200, body: { interested: 10, me: true } });
    const mark = отметитьИнтерес('g1', 'e1', true);
    expect(guild().events[0].interested).toBe(4);
    expect(await mark).toEqual({ ok: true, данные: { interested: 10, me: true } });
    expect(guild()).toMatchObject({ мои: { e1: true }, events: [{ interested: 10 }] });
    expect(await отметитьИнтерес('g1', 'e1', true)).toMatchObject({ ok: true });
    expect(rest.fetches).toHaveLength(1);
    rest.answer = () => ({ status: 429, body: { error: 'rate', retryAfterMs: 2000 } });
    expect(await отметитьИнтерес('g1', 'e1', false)).toMatchObject({ ok: false, код: 'rate' });
    expect(guild()).toMatchObject({ мои: { e1: true }, events: [{ interested: 10 }] });
    expect(rest.fetches[1]).toMatchObject({ method: 'DELETE', url: '/api/guilds/g1/events/e1/interest' });
  });

  it('the interested list pages by cursor and refuses an unusable page', async () => {
    rest.answer = () => ({ status: 200, body: { users: [{ id: 'u1', name: 'Аня', avatar: null }], next: 'c2' } });
    expect(await интересующиеся('g1', 'e1', 'c1')).toEqual({ ok: true, данные: { users: [{ id: 'u1', name: 'Аня', avatar: null }], next: 'c2' } });
    expect(rest.fetches[0].url).toBe('/api/guilds/g1/events/e1/interested?after=c1');
    rest.answer = () => ({ status: 200, body: { users: [{ id: 'u1' }] } });
    expect(await интересующиеся('g1', 'e1')).toMatchObject({ ok: false });
  });
});

describe('summaries and exports', () => {
  it('the card counts what passes the filter; an active event is the nearest, else the earliest', () => {
    const list = [event({ id: 'b', startsAt: '2030-01-02T00:00:00Z' }), event({ id: 'a', startsAt: '2030-01-02T00:00:00Z' }), event({ id: 'z', startsAt: 'никогда' }), event({ id: 'o', guildId: 'g2' })];
    expect(сводкаСобытийКарточки(list, 'g1', () => true)).toEqual({ всего: 2, ближайшее: list[1] });
    const active = event({ id: 'x', status: 'active', startsAt: '2031-01-01T00:00:00Z' });
    expect(сводкаСобытийКарточки([...list, active], 'g1', () => true)?.ближайшее).toBe(active);
    expect(сводкаСобытийКарточки(list, 'g1', (item) => item.id === 'nope')).toBeNull();
  });

  it('an event without an end exports a one-hour calendar entry and Google link', async () => {
    const file = календарь(event({ id: U }));
    expect(file.имя).toBe(`event-${U}-1.ics`);
    const text = await file.данные.text();
    expect(text).toContain('DTSTART:20300501T180000Z\r\nDTEND:20300501T190000Z\r\n');
    expect(text).toMatch(/URL:https:\/\/[^\r]*\/events\/g1\//);
    const link = new URL(googleCalendarLink(event({ id: U, description: 'Приходите' })));
    expect(link.searchParams.get('dates')).toBe('20300501T180000Z/20300501T190000Z');
    expect(link.searchParams.get('details')).toMatch(/^Приходите\n\n.*\/events\/g1\//);
  });
});
