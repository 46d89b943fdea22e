import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { z } from 'zod';
import { setBotsEnabled } from '../../../services/session/featureFlags';
import { isBotUserId } from '../../../shared/wire/people';
import { BotPortalError, botErrorText, botPortalData, botPortalRequest } from './botPlatform';

type Answer = { status: number; body: unknown } | 'silence';
const net = vi.hoisted(() => ({ sent: [] as { method: string; path: string; headers: unknown; body: unknown }[], answers: [] as unknown[] }));

vi.mock('../../../services/api/apiClient', () => ({
  запрос: vi.fn(async (path: string, init: RequestInit = {}) => {
    net.sent.push({ method: init.method ?? 'GET', path, headers: init.headers, body: init.body });
    const answer = (net.answers.shift() ?? 'silence') as Answer;
    if (answer === 'silence') return { ok: false, status: 0, почему: 'нет-связи', json: async () => null, ждатьМс: 0, имяЗапроса: null, отказ: null };
    const ok = answer.status >= 200 && answer.status < 300;
    return { ok, status: answer.status, json: async () => answer.body, ждатьМс: 0, имяЗапроса: null, отказ: ok ? null : (answer.body as Record<string, unknown>) };
  }),
}));

const failure = (promise: Promise<unknown>): Promise<BotPortalError> =>
  promise.then(
    () => {
      throw new Error('resolved');
    },
    (error: unknown) => {
      expect(error).toBeInstanceOf(BotPortalError);
      return error as BotPortalError;
    },
  );

beforeEach(() => {
  net.sent.length = 0;
  net.answers.length = 0;
  setBotsEnabled(true);
});
afterEach(() => vi.useRealTimers());

describe('botPortalRequest', () => {
  it('sends nothing while the platform is off, whatever the method', async () => {
    setBotsEnabled(false);
    for (const method of ['GET', 'POST', 'PATCH', 'DELETE']) {
      const error = await failure(botPortalRequest('/api/bot-platform/apps', method));
      expect([error.message, error.uncertain]).toEqual([botErrorText('bot_unavailable'), false]);
    }
    expect(net.sent).toEqual([]);
  });

  it('marks a change with the portal header and a JSON body, a read with neither', async () => {
    net.answers.push({ status: 200, body: [] }, { status: 204, body: null });
    await botPortalRequest('/api/bot-platform/apps');
    await expect(botPortalRequest('/api/bot-platform/apps/x/token', 'DELETE')).resolves.toBeNull();
    expect(net.sent[0]).toMatchObject({ headers: undefined, body: undefined });
    expect(net.sent[1]).toMatchObject({ headers: { 'x-quorin-bot-portal': '1' }, body: '{}' });
  });

  it.each([
    [1500, 2, true],
    [2500, 1, false],
    [0, 1, false],
  ])('a read refused as busy for %i ms is sent %i time(s)', async (wait, sends, succeeds) => {
    vi.useFakeTimers();
    net.answers.push({ status: 409, body: { error: 'bot_conflict', retryAfterMs: wait } }, { status: 200, body: { ok: 1 } });
    const result = botPortalRequest('/api/bot-platform/catalog').then(
      (value) => ({ value }),
      (error: BotPortalError) => ({ error }),
    );
    await vi.advanceTimersByTimeAsync(Math.max(wait - 1, 0));
    expect(net.sent).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    const settled = await result;
    expect(net.sent).toHaveLength(sends);
    if (succeeds) expect(settled).toEqual({ value: { ok: 1 } });
    else expect(settled).toMatchObject({ error: { retryable: true, uncertain: false, code: 'bot_conflict' } });
  });

  it('never retries a change refused as busy', async () => {
    net.answers.push({ status: 409, body: { error: 'bot_conflict', retryAfterMs: 100 } });
    const error = await failure(botPortalRequest('/api/bot-platform/apps/x', 'PATCH', {}));
    expect([net.sent.length, error.uncertain, error.retryable]).toEqual([1, false, false]);
  });

  it.each<[string, string, Answer, { uncertain: boolean; retryable: boolean; message: string }]>([
    ['POST without answer', 'POST', 'silence', { uncertain: true, retryable: false, message: botErrorText('bot_outcome_unknown') }],
    ['GET without answer', 'GET', 'silence', { uncertain: false, retryable: true, message: 'Нет связи с сервером.' }],
    ['PATCH answered 503', 'PATCH', { status: 503, body: {} }, { uncertain: true, retryable: false, message: botErrorText('bot_outcome_unknown') }],
    ['PUT answered with an explicit unknown outcome', 'PUT', { status: 409, body: { error: 'bot_outcome_unknown' } }, { uncertain: true, retryable: false, message: botErrorText('bot_outcome_unknown') }],
    ['POST refused as forbidden', 'POST', { status: 403, body: { error: 'bot_forbidden' } }, { uncertain: false, retryable: false, message: botErrorText('bot_forbidden') }],
    ['GET answered 429', 'GET', { status: 429, body: { error: 'bot_quota', retryAfterMs: 3000 } }, { uncertain: false, retryable: true, message: 'Слишком часто. Можно снова через 3 с.' }],
    ['POST over quota without a wait', 'POST', { status: 429, body: { error: 'bot_quota' } }, { uncertain: false, retryable: false, message: botErrorText('bot_quota') }],
  ])('%s', async (_name, method, answer, expected) => {
    net.answers.push(answer);
    const error = await failure(botPortalRequest('/api/bot-platform/apps', method, {}));
    expect({ uncertain: error.uncertain, retryable: error.retryable, message: error.message }).toEqual(expected);
  });

  it('an empty 200 is an unreadable answer, uncertain only for a change', async () => {
    net.answers.push({ status: 200, body: null }, { status: 200, body: null });
    expect((await failure(botPortalRequest('/p', 'GET'))).uncertain).toBe(false);
    expect((await failure(botPortalRequest('/p', 'POST'))).uncertain).toBe(true);
  });
});

describe('botPortalData', () => {
  const shape = z.object({ id: z.string() });
  it.each([
    ['PATCH', true],
    ['GET', false],
  ])('a %s answered 200 with a bad body rejects, uncertain %s', async (method, uncertain) => {
    net.answers.push({ status: 200, body: { id: 7 } });
    const error = await failure(botPortalData(shape, '/api/bot-platform/apps/x', method, {}));
    expect([error.message, error.uncertain]).toEqual([botErrorText('bot_invalid_response'), uncertain]);
  });
});

describe('isBotUserId', () => {
  it.each([
    ['b' + '0123456789abcdefghijklmn', true],
    ['b' + '0123456789abcdefghijklm', false],
    ['b' + '0123456789abcdefghijklmno', false],
    ['b' + '0123456789Abcdefghijklmn', false],
    ['u' + '0123456789abcdefghijklmn', false],
  ])('%s → %s', (id, expected) => expect(isBotUserId(id)).toBe(expected));
});
