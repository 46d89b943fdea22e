// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import type { RequestOutcome } from '../../services/api/apiClient';
import { useSession } from '../../services/session/useSession';
import { cancelOwnedOperations, latestRequest, newRequest, ownPrivacyAction } from './ownedOperations';
import { объяснитьОтказ } from '../view/refusalToast';
import { setupRestStub } from './restStubForTests';
import { app } from './useApp';

setupRestStub();

const never = () => new Promise<never>(() => undefined);

describe('owned operations', () => {
  it.each([
    { name: 'a newer one of the same name', cancel: () => void ownPrivacyAction(undefined, 'guild-selection') },
    { name: 'an account change', cancel: () => useSession.setState({ user: { steamId64: 'other', name: 'Боб', avatar: null, status: 'online' } }) },
    { name: 'sign-out', cancel: () => useSession.setState({ status: 'out', user: null }) },
    { name: 'teardown', cancel: () => cancelOwnedOperations() },
  ])('is cancelled by $name', async ({ cancel }) => {
    const onCancel = vi.fn();
    const operation = ownPrivacyAction(onCancel, 'guild-selection');
    const waiting = operation.wait(never());
    expect(operation.current()).toBe(true);
    cancel();
    expect(await waiting).toEqual({ ok: false });
    expect(operation.current()).toBe(false);
    expect(onCancel).toHaveBeenCalledTimes(1);
  });

  it('a released operation is not cancelled by a newer one; other names stay alone', async () => {
    const onCancel = vi.fn();
    const done = ownPrivacyAction(onCancel, 'unread');
    expect(await done.wait(Promise.resolve(7))).toEqual({ ok: true, value: 7 });
    done.release();
    const other = ownPrivacyAction(undefined, 'mutes');
    ownPrivacyAction(undefined, 'unread');
    expect(onCancel).not.toHaveBeenCalled();
    expect(other.current()).toBe(true);
  });

  it('the request counter tells a late answer that a newer request was made', () => {
    const first = newRequest('guilds');
    const second = newRequest('guilds');
    expect([latestRequest('guilds', first), latestRequest('guilds', second)]).toEqual([false, true]);
  });
});

describe('refusal toasts of unread bodies', () => {
  const raw = (json: () => Promise<unknown>, status = 200): RequestOutcome => ({ ok: status < 300, status, json, ждатьМс: 0, имяЗапроса: 'r-1', отказ: null });

  it('reads at most 16 bodies at once and gives each up after 20 s', async () => {
    const json = vi.fn(never);
    for (let n = 0; n < 17; n += 1) void объяснитьОтказ(`Запрос ${n}`, raw(json));
    await vi.advanceTimersByTimeAsync(0);
    expect(json).toHaveBeenCalledTimes(16);
    await vi.advanceTimersByTimeAsync(20_000);
    expect(json).toHaveBeenCalledTimes(17);
    await vi.advanceTimersByTimeAsync(20_000);
    expect(app().toasts.at(-1)).toMatchObject({ preview: 'Не удалось обработать ответ сервера. Попробуйте ещё раз.' });
  });

  it.each([
    ['the body', { retryAfterMs: 90_000 }, 0, 'мин'],
    ['the retry-after header', {}, 5000, '5 с'],
  ])('a rate refusal names the wait of %s', async (_, body, header, wait) => {
    await объяснитьОтказ('Частота', { ...raw(() => Promise.resolve(body), 429), ждатьМс: header });
    expect(app().toasts[0].preview).toContain(wait);
  });

  it('names the request of a server failure, and drops the toast when the account changed meanwhile', async () => {
    await объяснитьОтказ('Сохранение', raw(() => Promise.resolve({ запрос: 'q-7' }), 502));
    expect(app().toasts[0]).toMatchObject({ id: 'отказ-Сохранение-502', preview: 'Сервер ответил отказом (502).', where: 'запрос q-7' });
    let answer: (body: unknown) => void = () => undefined;
    const late = объяснитьОтказ('Другое', raw(() => new Promise((resolve) => (answer = resolve)), 500));
    useSession.setState({ user: { steamId64: 'other', name: 'Боб', avatar: null, status: 'online' } });
    answer({});
    await late;
    expect(app().toasts.map((toast) => toast.authorName)).toEqual(['Сохранение']);
  });
});
