// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { useSession } from '../../services/session/useSession';
import { createInvite, inviteToVoice, joinOfficial, проверитьКогоНельзя } from './invitations';
import { rest, setupRestStub } from '../core/restStubForTests';
import { app } from '../core/useApp';

setupRestStub();

describe('invites', () => {
  it('no server gives "нет-сервера" without a request', async () => {
    expect(await createInvite(null)).toMatchObject({ code: null, почему: 'нет-сервера' });
    expect(rest.fetches).toEqual([]);
  });

  it.each([
    { answer: { status: 201, body: { code: 'abc' } }, result: { code: 'abc', status: 201, почему: null } },
    { answer: { status: 200, body: {} }, result: { code: null, status: 200, почему: 'нечитаемо' } },
    { answer: { status: 403, body: { error: 'forbidden' } }, result: { code: null, status: 403, отказ: { error: 'forbidden' } } },
  ])('a creation answered $answer.status', async ({ answer, result }) => {
    rest.answer = () => answer;
    expect(await createInvite('g1')).toMatchObject(result);
    expect(rest.fetches[0]).toMatchObject({ method: 'POST', url: '/api/guilds/g1/invites' });
  });

  it('the check keeps only asked ids', async () => {
    rest.answer = () => ({ status: 200, body: { нельзя: ['u2', 'чужой'] } });
    expect(await проверитьКогоНельзя('g1', ['u1', 'u2'])).toEqual(['u2']);
    expect(rest.fetches[0].body).toEqual({ ids: ['u1', 'u2'] });
  });

  it('an unreadable official join asks to check the list', async () => {
    rest.answer = () => ({ status: 200, body: {} });
    expect(await joinOfficial()).toBeNull();
    expect(app().toasts[0]).toMatchObject({ id: 'official-join-unknown', authorName: 'Сервер QUORIN', preview: 'Не удалось подтвердить вход. Проверьте список серверов перед повтором.' });
  });
});

describe('voice invitations', () => {
  it.each([
    { answer: { status: 200, body: { ok: true } }, result: null },
    { answer: { status: 200, body: {} }, result: { error: 'unconfirmed' } },
    { answer: { status: 503 }, result: { error: 'unconfirmed' } },
    { answer: { status: 403, body: { error: 'dm-closed', message: 'Нельзя' } }, result: { error: 'dm-closed', message: 'Нельзя' } },
  ])('answered $answer.status gives $result', async ({ answer, result }) => {
    rest.answer = () => answer;
    expect(await inviteToVoice('v1', { userId: 'u1' })).toEqual(result);
    expect(rest.fetches[0]).toMatchObject({ method: 'POST', url: '/api/channels/v1/invite', body: { userId: 'u1' } });
  });

  it('an account change during the request cancels it', async () => {
    rest.answer = () => {
      useSession.setState({ status: 'in', user: { steamId64: '76561198000000009', name: 'Б', avatar: null } } as never);
      return { status: 200, body: { ok: true } };
    };
    expect(await inviteToVoice('v1', {})).toEqual({ error: 'cancelled' });
  });
});
