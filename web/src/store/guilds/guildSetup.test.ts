// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { addMemberToGuild, cloneChannel, createGuild, updateChannel, снятьНабег } from './guildSetup';
import { loadPinIds, setPinIds } from '../chat/pins';
import { loadGuilds } from './guildActions';
import { useSession } from '../../services/session/useSession';
import { rest, setupRestStub } from '../core/restStubForTests';
import { app, setApp } from '../core/useApp';

setupRestStub();

const lastToast = () => app().toasts[0];

describe('server setup actions', () => {
  it.each([
    { run: () => createGuild('Новый'), status: 409, url: '/api/guilds', title: 'Сервер не создан', text: 'Вы уже состоите в предельном числе серверов.' },
    { run: () => addMemberToGuild('g1', 'u1'), status: 403, url: '/api/guilds/g1/members', title: 'Не удалось добавить', text: 'Не хватает прав, чтобы добавлять людей на этот сервер.' },
    { run: () => cloneChannel('c1'), status: 404, url: '/api/channels/c1/clone', title: 'Канал не склонирован', text: 'Канала больше нет.' },
    { run: () => updateChannel('c1', { topic: 'т' }), status: 403, url: '/api/channels/c1', title: 'Не удалось сохранить', text: 'Нужны права на управление каналами.' },
    { run: () => updateChannel('c1', { topic: 'т' }), status: 400, url: '/api/channels/c1', title: 'Не удалось сохранить', text: 'Проверьте значения и попробуйте снова.' },
    { run: () => снятьНабег('g1'), status: 403, url: '/api/guilds/g1/raid', title: 'Защита не снята', text: 'Снять защиту может только тот, кто управляет сервером.' },
  ])('$url ($status): $text', async ({ run, status, url, title, text }) => {
    rest.answer = () => ({ status, body: { error: 'refused' } });
    await run();
    expect(rest.fetches[0].url).toBe(url);
    expect(lastToast()).toMatchObject({ authorName: title, preview: text });
  });

  it('a created server is listed and opened', async () => {
    rest.answer = (url) => (url === '/api/guilds' ? { status: 201, body: { id: 'g7' } } : url === '/api/guilds/g7' ? { status: 404 } : { status: 200, body: [] });
    expect(await createGuild('Новый', 'игры')).toBe('g7');
    expect(rest.fetches.map((call) => `${call.method} ${call.url}`)).toEqual(['POST /api/guilds', 'GET /api/guilds', 'GET /api/guilds/g7']);
    expect(rest.fetches[0].body).toEqual({ name: 'Новый', template: 'игры' });
  });

  it.each([{}, { id: '  ' }, { id: 7 }])('a creation answer %j without an id asks to check the list', async (body) => {
    rest.answer = () => ({ status: 200, body });
    expect(await createGuild('Новый')).toBeNull();
    expect(lastToast()).toMatchObject({ authorName: 'Сервер', preview: 'Не удалось подтвердить создание. Проверьте список серверов перед повтором.' });
    expect(rest.fetches).toHaveLength(1);
  });

  it('an icon the answer lacks is set by the update afterwards', async () => {
    const icon = `/uploads/${'a'.repeat(32)}.webp`;
    const method = () => rest.fetches.at(-1)?.method;
    rest.answer = (url) => (url === '/api/guilds' && method() === 'POST' ? { status: 201, body: { id: 'g7', icon: null } } : method() === 'PATCH' ? { status: 200, body: {} } : { status: 200, body: [] });
    expect(await createGuild('Новый', 'club', icon)).toBe('g7');
    expect(rest.fetches.slice(0, 2).map((call) => [`${call.method} ${call.url}`, call.body])).toEqual([
      ['POST /api/guilds', { name: 'Новый', template: 'club', icon }],
      ['PATCH /api/guilds/g7', { icon }],
    ]);
  });

  it.each([
    { answer: { status: 200, body: { added: true } }, result: 'добавлен' },
    { answer: { status: 200, body: { added: false } }, result: 'уже' },
    { answer: { status: 200, body: {} }, result: 'нет-ответа' },
    { answer: { status: 404, body: { error: 'x' } }, result: 'отказ' },
    { answer: { status: 502 }, result: 'нет-ответа' },
  ])('adding a person ends as $result', async ({ answer, result }) => {
    rest.answer = () => answer;
    expect(await addMemberToGuild('g1', 'u1')).toBe(result);
  });

  it.each([
    { answer: { status: 200, body: {} }, text: 'Защита снята.' },
    { answer: { status: 200, body: { already: true } }, text: 'Защита от набега уже снята.' },
    { answer: { status: 409, body: { error: 'raid-not-active' } }, text: 'Защита от набега уже снята.' },
  ])('lifting the raid guard says "$text" and drops the alert', async ({ answer, text }) => {
    setApp({ набеги: { g1: { until: Date.now() + 60_000, reason: 'fresh' } } });
    rest.answer = () => answer;
    expect(await снятьНабег('g1')).toBe(true);
    expect(lastToast()).toMatchObject({ authorName: 'Защита от набега', preview: text, тон: 'успех' });
    expect(app().набеги.g1).toBeUndefined();
  });

  it('pin ids are stored; an equal list keeps the same array', async () => {
    rest.answer = () => ({ status: 200, body: ['m1', 'm2', 3] });
    expect(await loadPinIds('c1')).toEqual(['m1', 'm2']);
    const stored = app().pins.c1;
    setPinIds('c1', ['m1', 'm2']);
    expect(app().pins.c1).toBe(stored);
    setPinIds('c1', ['m2']);
    expect(app().pins.c1).toEqual(['m2']);
  });
});

describe('the guild list', () => {
  it('drops an answer that arrives after the account changed', async () => {
    const summary = { id: 'g1', name: 'Клуб', icon: null, ownerId: 'x' };
    rest.answer = () => ({ status: 200, body: [summary] });
    const first = loadGuilds();
    useSession.setState({ user: { steamId64: 'другой', name: 'Боб', avatar: null, status: 'online' } });
    await first;
    expect(app().guilds).toEqual([]);
  });
});
