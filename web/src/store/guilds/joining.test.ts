// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { enterGroupInvite, join, joinGroup } from './joining';
import { rest, setupRestStub } from '../core/restStubForTests';
import { app, setApp } from '../core/useApp';

setupRestStub();

const toast = () => app().toasts.at(-1);
const AGAIN = 'Не удалось присоединиться. Проверьте связь и откройте ссылку снова.';

describe('join', () => {
  it.each([
    { status: 404, body: {}, text: 'Приглашение недействительно — такой ссылки нет.' },
    { status: 410, body: {}, text: 'Срок приглашения истёк или оно уже использовано. Попросите новую ссылку.' },
    { status: 403, body: { paused: true }, text: 'Вход по приглашениям временно закрыт — попросите владельца открыть его.' },
    { status: 403, body: {}, text: 'На этом сервере вы в бане — присоединиться нельзя.' },
    { status: 403, body: { error: 'invites-paused', message: 'Вход закрыт до утра.' }, text: 'Вход закрыт до утра.' },
    { status: 403, body: { error: 'join-needs-steam' }, text: 'Этот сервер сейчас пускает только тех, кто вошёл через Steam.' },
    { status: 409, body: {}, text: 'Вы уже состоите в предельном числе серверов. Выйдите из одного и попробуйте снова.' },
    { status: 429, body: { error: 'too-many-guilds', retryAfterMs: 5000 }, text: 'Слишком часто. Можно снова через 5 с. Потом откройте ссылку снова.' },
    { status: 500, body: {}, text: AGAIN },
    { status: 0, body: {}, text: AGAIN },
    { status: 200, body: { ok: true }, text: 'Не удалось подтвердить вход на сервер. Проверьте список серверов перед повтором.' },
  ])('$status $body: "$text"', async ({ status, body, text }) => {
    rest.answer = () => ({ status, body });
    expect(await join('AbCd1234')).toBe(false);
    expect(rest.fetches[0]).toMatchObject({ method: 'POST', url: '/api/invites/AbCd1234' });
    expect(toast()).toMatchObject({ authorName: 'Приглашение', where: 'по ссылке-приглашению', preview: text });
  });

  it('"join-apply" opens the join application instead of a toast', async () => {
    rest.answer = () => ({ status: 403, body: { error: 'join-apply', guildId: 'g1' } });
    expect(await join('AbCd1234')).toBe(false);
    expect(app().заявкаНаВход).toEqual({ guildId: 'g1', code: 'AbCd1234' });
    expect(app().toasts).toEqual([]);
  });

  it('a success reloads the guilds, opens the guild and its rules when the welcome asks', async () => {
    rest.answer = (url) => (url === '/api/invites/AbCd1234' ? { status: 200, body: { guildId: 'g1', welcome: { rules: true } } } : { status: 200, body: [] });
    expect(await join('AbCd1234')).toBe(true);
    expect(rest.fetches.map((item) => item.url)).toEqual(['/api/invites/AbCd1234', '/api/guilds', '/api/guilds/g1']);
    expect(app().знакомство).toBe('g1');
  });

  it('a malformed code is refused without a request', async () => {
    expect(await join('../x')).toBe(false);
    expect(rest.fetches).toEqual([]);
    expect(toast()?.preview).toBe('Приглашение недействительно — такой ссылки нет.');
  });
});

describe('joinGroup', () => {
  it.each([
    { status: 409, body: { error: 'closed or full' }, text: 'В группе уже максимум участников — попросите кого-нибудь освободить место.' },
    { status: 403, body: {}, text: 'Присоединиться нельзя: с кем-то из участников у вас взаимная блокировка.' },
    { status: 429, body: { retryAfterMs: 2000 }, text: 'Слишком часто. Можно снова через 2 с. Потом откройте ссылку снова.' },
    { status: 404, body: {}, text: AGAIN },
    { status: 200, body: {}, text: 'Не удалось подтвердить вход в группу. Проверьте список групп перед повтором.' },
  ])('$status: "$text"', async ({ status, body, text }) => {
    rest.answer = () => ({ status, body });
    expect(await joinGroup('k3y')).toBe(false);
    expect(toast()).toMatchObject({ authorName: 'Приглашение в группу', where: 'по ссылке-приглашению', preview: text });
  });

  it('a known group opens without joining; another is joined', async () => {
    setApp({ dms: [{ id: 'd1', type: 'group', name: 'Г', icon: null, members: [] }] });
    expect(await enterGroupInvite('d1', 'k3y')).toBe(true);
    expect(app().currentDmId).toBe('d1');
    expect(rest.fetches.some((item) => item.url === '/api/dm-invites/k3y')).toBe(false);
    rest.answer = () => ({ status: 200, body: { ok: true } });
    expect(await enterGroupInvite('d2', 'k3y')).toBe(true);
    expect(rest.fetches.some((item) => item.method === 'POST' && item.url === '/api/dm-invites/k3y')).toBe(true);
  });
});
