// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { updateGuildMeta } from '../guilds/memberActions';
import { rest, setupRestStub } from '../core/restStubForTests';
import { runSingle } from './singleAction';
import { app } from '../core/useApp';

setupRestStub();

const toastTitles = () => app().toasts.map((toast) => toast.authorName);

describe('one action at a time', () => {
  it('a second start while the first runs is refused; after it settles the name is free again', async () => {
    let finish: (value: string) => void = () => undefined;
    const first = runSingle('guild-meta', () => new Promise<string>((resolve) => (finish = resolve)));
    expect(await runSingle('guild-meta', async () => 'второе')).toBeNull();
    expect(app().toasts[0]).toMatchObject({ authorName: 'Действие ещё выполняется', preview: 'Дождитесь завершения предыдущего действия перед повтором.', тон: 'отказ' });
    expect(await runSingle('leave-group', async () => 'другое имя')).toBe('другое имя');
    finish('первое');
    expect(await first).toBe('первое');
    expect(await runSingle('guild-meta', async () => 'снова')).toBe('снова');
  });

  it('after 20 s without an answer the state is unknown, and the name stays taken until the answer', async () => {
    let finish: () => void = () => undefined;
    const late = runSingle('member-role', () => new Promise<void>((resolve) => (finish = resolve)));
    await vi.advanceTimersByTimeAsync(20_000);
    expect(await late).toBeNull();
    expect(app().toasts[0]).toMatchObject({ authorName: 'Ответ не получен вовремя', preview: 'Состояние действия пока неизвестно. Проверьте его перед повтором.' });
    expect(await runSingle('member-role', async () => 1)).toBeNull();
    finish();
    await vi.advanceTimersByTimeAsync(0);
    expect(await runSingle('member-role', async () => 2)).toBe(2);
  });

  it('a thrown run asks to check the state and frees the name', async () => {
    expect(await runSingle('remove-member', async () => Promise.reject(new Error('сбой')))).toBeNull();
    expect(app().toasts[0]).toMatchObject({ authorName: 'Не удалось подтвердить действие', preview: 'Проверьте текущее состояние перед повтором.' });
    expect(await runSingle('remove-member', async () => 'ок')).toBe('ок');
  });

  it('server settings saved twice at once send one request', async () => {
    const first = updateGuildMeta('g1', { name: 'А' });
    await updateGuildMeta('g1', { name: 'Б' });
    await first;
    expect(rest.fetches).toHaveLength(1);
    expect(toastTitles()).toEqual(['Действие ещё выполняется']);
  });
});
