// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import type { RequestOutcome } from '../../services/api/apiClient';
import { classifyConsent } from './steamConsent';
import { targetLead } from './targetLead';

function outcome(status: number, отказ: Record<string, unknown> | null = null, ждатьМс = 0): RequestOutcome {
  return { ok: status >= 200 && status < 300, status, json: async () => ({}), ждатьМс, имяЗапроса: null, отказ };
}

describe('Steam consent answer', () => {
  it.each([
    [outcome(200), { kind: 'ok' }],
    [outcome(410), { kind: 'expired' }],
    [outcome(400, { error: 'expired' }), { kind: 'expired' }],
    [outcome(403, { error: 'banned' }), { kind: 'banned' }],
    [outcome(403, { error: 'deleted' }), { kind: 'deleted' }],
    [outcome(400, { error: 'captcha' }), { kind: 'captcha' }],
    [outcome(429, null, 30_000), { kind: 'locked', waitMs: 30_000 }],
    [outcome(400, { error: 'too-fast', retryAfterMs: 5000 }), { kind: 'locked', waitMs: 5000 }],
    [outcome(503, null, 2000), { kind: 'busy', waitMs: 2000 }],
    [outcome(0), { kind: 'other' }],
  ])('%#', (answer, expected) => {
    expect(classifyConsent(answer)).toEqual(expected);
  });
});

describe('sign-in lead', () => {
  it.each([
    ['signin', '/login', '', 'Рады снова вас слышать.'],
    ['register', '/login', '', 'Минута — и вы в своём голосовом канале.'],
    ['signin', '/login', '?continue=%2Finvite%2FAbCd1234', 'После входа вернём вас к приглашению на сервер.'],
    ['register', '/login', '?continue=%2Fg%2Fgrp42', 'После регистрации вернём вас к приглашению в группу.'],
    ['signin', '/login', '?continue=%2Fevents%2F1%2F2', 'После входа вернём вас к мероприятию по ссылке.'],
    ['signin', '/login', '?continue=%2Fu%2F76561198000000001', 'После входа откроем профиль по ссылке.'],
    ['signin', '/invite/AbCd1234', '', 'После входа вернём вас к приглашению на сервер.'],
  ] as const)('%s %s%s', (kind, path, search, expected) => {
    expect(targetLead(kind, path, search)).toBe(expected);
  });
});
