import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import * as api from '../../services/api/apiClient';
import { endEachTestSignedOut, signInForTests } from '../../services/session/signedInForTests';
import { initialAppState, useApp } from '../../store/core/useApp';
import { ServerDiscovery } from './ServerDiscovery';

const IMG = '<img src=x onerror=alert(1)>';
type Reply = { status: number; body?: unknown };
const entry = (id: string, extra: Record<string, unknown> = {}) => ({ id, name: `Сервер ${id}`, icon: null, description: '', traits: [], bannerColor: '#334455', members: 3, online: 1, mode: 'invite', badge: null, member: false, ...extra });
const outcome = ({ status, body }: Reply): api.RequestOutcome => ({ ok: status < 300, status, json: async () => body, ждатьМс: 0, имяЗапроса: null, отказ: status < 300 ? null : ((body ?? null) as Record<string, unknown> | null) });

let calls: { path: string; method: string }[];
function serve(route: (path: string, method: string) => Reply | undefined) {
  calls = [];
  vi.spyOn(api, 'запрос').mockImplementation(async (path, init) => {
    const method = init?.method ?? 'GET';
    calls.push({ path, method });
    return outcome(route(path, method) ?? { status: 200, body: [] });
  });
}
const searches = () => calls.filter((call) => call.path.startsWith('/api/discovery')).map((call) => call.path);
const settle = () => act(async () => void (await vi.advanceTimersByTimeAsync(300)));

endEachTestSignedOut();
beforeEach(() => {
  vi.useFakeTimers();
  signInForTests();
  useApp.setState(initialAppState());
});
afterEach(() => vi.useRealTimers());

it('quick typing sends one search after the pause, and the texts servers write are drawn as text', async () => {
  serve((path) => (path.startsWith('/api/discovery') ? { status: 200, body: { servers: [entry('g1', { name: IMG, description: `Описание ${IMG}`, traits: [IMG] })], total: 1, nextCursor: null } } : undefined));
  render(<ServerDiscovery onClose={() => undefined} />);
  await settle();
  const field = screen.getByRole('searchbox', { name: 'Поиск серверов' });
  for (const text of ['ш', 'ша', 'шах', ' шахматы ']) {
    fireEvent.change(field, { target: { value: text } });
    await act(async () => void (await vi.advanceTimersByTimeAsync(100)));
  }
  await settle();
  expect(searches()).toEqual(['/api/discovery?q=&appearance=1', '/api/discovery?q=%D1%88%D0%B0%D1%85%D0%BC%D0%B0%D1%82%D1%8B&appearance=1']);
  expect(screen.getByText('Нашлось: 1 сервер')).toBeTruthy();
  const card = screen.getByRole('article', { name: IMG });
  expect(card.textContent).toContain(`Описание ${IMG}`);
  expect(screen.getByRole('list', { name: 'Черты сервера' }).textContent).toBe(IMG);
  expect(card.querySelector('img, [onerror]')).toBeNull();
});

it('a next page repeating an entry already shown does not double it', async () => {
  serve((path) => {
    if (!path.startsWith('/api/discovery')) return undefined;
    return path.includes('cursor=c1') ? { status: 200, body: { servers: [entry('g2'), entry('g3')], total: 3, nextCursor: null } } : { status: 200, body: { servers: [entry('g1'), entry('g2')], total: 3, nextCursor: 'c1' } };
  });
  render(<ServerDiscovery onClose={() => undefined} />);
  await settle();
  expect(screen.getByText('3 сервера в каталоге')).toBeTruthy();
  fireEvent.click(screen.getByRole('button', { name: 'Показать ещё' }));
  await settle();
  expect(screen.getAllByRole('article').map((card) => card.getAttribute('aria-label'))).toEqual(['Сервер g1', 'Сервер g2', 'Сервер g3']);
  expect(screen.queryByRole('button', { name: 'Показать ещё' })).toBeNull();
});

it('a join answered "join-apply" opens the application instead of an error', async () => {
  const onClose = vi.fn();
  serve((path, method) => {
    if (path.startsWith('/api/discovery')) return { status: 200, body: { servers: [entry('g1'), entry('g2')], total: 2, nextCursor: null } };
    if (path === '/api/guilds/g1/join' && method === 'POST') return { status: 403, body: { error: 'join-apply', guildId: 'g1' } };
    return undefined;
  });
  render(<ServerDiscovery onClose={onClose} />);
  await settle();
  fireEvent.click(screen.getAllByRole('button', { name: 'Вступить' })[0]);
  await settle();
  expect(useApp.getState().заявкаНаВход).toEqual({ guildId: 'g1', code: null });
  expect(onClose).toHaveBeenCalled();
});

it('refusals stay on their card; a joined server with rules opens with its welcome', async () => {
  const onClose = vi.fn();
  serve((path, method) => {
    if (path.startsWith('/api/discovery')) return { status: 200, body: { servers: [entry('g1'), entry('g2')], total: 2, nextCursor: null } };
    if (path === '/api/guilds/g1/join') return { status: 403, body: { error: 'banned' } };
    if (path === '/api/guilds/g2/join' && method === 'POST') return { status: 200, body: { guildId: 'g2', welcome: { rules: true, onboarding: false } } };
    return undefined;
  });
  render(<ServerDiscovery onClose={onClose} />);
  await settle();
  fireEvent.click(screen.getAllByRole('button', { name: 'Вступить' })[0]);
  await settle();
  expect(screen.getByRole('article', { name: 'Сервер g1' }).textContent).toContain('На этом сервере вы в бане — вступить нельзя.');
  expect(onClose).not.toHaveBeenCalled();
  fireEvent.click(screen.getAllByRole('button', { name: 'Вступить' })[1]);
  await settle();
  expect(calls.some((call) => call.path === '/api/guilds' && call.method === 'GET')).toBe(true);
  expect([onClose.mock.calls.length, useApp.getState().знакомство]).toEqual([1, 'g2']);
});

it('a failed load shows its text and "Повторить" loads again', async () => {
  let fail = true;
  serve((path) => (path.startsWith('/api/discovery') ? (fail ? { status: 503 } : { status: 200, body: {} }) : undefined));
  render(<ServerDiscovery onClose={() => undefined} />);
  await settle();
  expect(screen.getByRole('alert').textContent).toContain('Не удалось загрузить данные. Попробуйте ещё раз немного позже.');
  fail = false;
  fireEvent.click(screen.getByRole('button', { name: 'Повторить' }));
  await settle();
  expect(screen.getByText('В каталоге пока пусто.')).toBeTruthy();
});
