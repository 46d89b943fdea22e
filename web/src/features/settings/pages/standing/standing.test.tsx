import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { rest, setupRestStub } from '../../../../store/core/restStubForTests';
import { useApp } from '../../../../store';
import { StandingPanel } from './StandingPanel';
import { railShare, standingTitle, timeLeft, ageText, nextStepText, stopCost } from './standingTexts';

setupRestStub();
afterEach(cleanup);

const NOW = Date.parse('2026-12-17T12:00:00Z');
beforeEach(() => vi.setSystemTime(NOW));
const HOUR = 3_600_000;
const iso = (ms: number) => new Date(ms).toISOString();
const LADDER = [
  { level: 100, name: 'Всё в порядке', restrictions: [] },
  { level: 200, name: 'Ограничено', restrictions: ['Писать незнакомым', 'Создавать серверы'] },
  { level: 300, name: 'Сильно ограничено', restrictions: ['a', 'b', 'c', 'd', 'e', 'f'] },
  { level: 400, name: 'Под угрозой', restrictions: ['a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'] },
  { level: 500, name: 'Доступ приостановлен', restrictions: ['a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'] },
];
const violation = (id: string, over: Record<string, unknown> = {}) => ({
  id,
  active: true,
  severity: 'light',
  severityName: 'лёгкое',
  reason: 'спам в общем канале',
  createdAt: iso(NOW - 2 * 24 * HOUR),
  expiresAt: iso(NOW + 30 * HOUR),
  revokedAt: null,
  appeal: 'none',
  ...over,
});
const record = (over: Record<string, unknown> = {}) => ({
  level: 100,
  levelName: 'Всё в порядке',
  ladder: LADDER,
  toNext: { name: 'Ограничено', adds: ['Писать незнакомым', 'Создавать серверы'], weight: 1, of: 2 },
  restrictions: [],
  violations: [violation('v1')],
  appealMax: 1000,
  ...over,
});

const toasts = () => useApp.getState().toasts.map((toast) => `${toast.authorName}: ${toast.preview}`);

async function shown(answer: (url: string) => { status: number; body?: unknown }) {
  rest.answer = answer;
  render(<StandingPanel />);
  await act(() => Promise.resolve());
  await act(() => Promise.resolve());
}

describe('standing texts', () => {
  it.each([
    [30 * HOUR, 'ещё 2 дня'],
    [20 * HOUR, 'ещё 20 часов'],
    [10 * 60_000, 'ещё 1 час'],
    [-1, 'истекло'],
  ])('time left of %i ms reads %s', (left, text) => {
    expect(timeLeft(iso(NOW + left), NOW)).toBe(text);
  });

  it.each([
    [0, 'сегодня'],
    [1, 'вчера'],
    [21, '21 день назад'],
    [65, '2 месяца назад'],
    [5 * 360, '5 лет назад'],
  ])('an age of %i days reads %s', (days, text) => {
    expect(ageText(iso(NOW - days * 24 * HOUR - 1000), NOW)).toBe(text);
  });

  it('the rail, the stop costs, the title and the next step', () => {
    expect(railShare({ ladder: LADDER, level: 200, toNext: { name: '', adds: [], weight: 1, of: 3 } })).toBeCloseTo((1 + 2 / 3) / 4);
    expect(railShare({ ladder: LADDER, level: 100, toNext: { name: '', adds: [], weight: 0, of: 2 } })).toBeCloseTo(0.92 / 4);
    expect(railShare({ ladder: LADDER, level: 500, toNext: null })).toBe(1);
    expect([stopCost([], 0, 2), stopCost([], 1, 2), stopCost([], 2, 2), stopCost(['a', 'b'], 1, 0)]).toEqual(['без ограничений', '—', 'без ограничений', '2 запрета']);
    expect(standingTitle(400, 'x')).toEqual(['Ваша учётная запись ', 'под угрозой']);
    expect(standingTitle(700, 'Особый')).toEqual(['', 'Особый']);
    expect(nextStepText({ name: 'Ограничено', adds: ['Писать незнакомым'], weight: 1, of: 2 })).toBe('Дальше — «Ограничено». Закроется ещё: Писать незнакомым. Осталось: одно лёгкое нарушение.');
    expect(nextStepText({ name: 'Под угрозой', adds: [], weight: 4, of: 4 })).toBe('Дальше — «Под угрозой». Осталось: 4 балла.');
  });
});

describe('standing panel', () => {
  it('a failure without a record says so and offers a retry; a record that does not read is a failure', async () => {
    await shown(() => ({ status: 200, body: { ...record(), level: 'сто' } }));
    expect(screen.getByRole('alert').textContent).toContain('Репутация не загрузилась — это не «нарушений нет». Не получилось. Попробуйте ещё раз.');
    rest.answer = () => ({ status: 200, body: record() });
    fireEvent.click(screen.getByRole('button', { name: 'Повторить' }));
    await act(() => Promise.resolve());
    await act(() => Promise.resolve());
    expect(screen.getByRole('heading').textContent).toBe('У вашей учётной записи хорошая репутация');
  });

  it('an appeal of nine characters in blanks cannot be sent; ten go trimmed, and a failed reload keeps the standing with a notice', async () => {
    await shown(() => ({ status: 200, body: record() }));
    expect(screen.getByText(/Нарушение есть, но оно пока ничего не отнимает/)).toBeTruthy();
    expect(screen.getByText('ещё 2 дня')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Обжаловать' }));
    const field = screen.getByRole('textbox');
    const send = screen.getByRole('button', { name: 'Отправить' }) as HTMLButtonElement;
    fireEvent.change(field, { target: { value: '   123456789   ' } });
    expect(send.disabled).toBe(true);
    fireEvent.change(field, { target: { value: '  1234567890 ' } });
    expect(send.disabled).toBe(false);
    rest.answer = (url) => (url.includes('/appeal') ? { status: 200, body: { ok: true } } : { status: 500, body: {} });
    fireEvent.click(send);
    for (let i = 0; i < 6; i += 1) await act(() => Promise.resolve());
    expect(rest.fetches.find((call) => call.method === 'POST')).toMatchObject({ url: '/api/me/violations/v1/appeal', body: { text: '1234567890' } });
    expect(toasts()).toContain('Обжалование: Отправлено. Посмотрим ещё раз и ответим уведомлением.');
    expect(screen.queryByRole('textbox')).toBeNull();
    expect(screen.getByRole('alert').textContent).toContain('Состояние могло измениться — обновить не вышло.');
    expect(screen.getByText('Причина решения: спам в общем канале')).toBeTruthy();
  });

  it('an appeal already made is told apart from other refusals', async () => {
    await shown(() => ({ status: 200, body: record() }));
    fireEvent.click(screen.getByRole('button', { name: 'Обжаловать' }));
    fireEvent.change(screen.getByRole('textbox'), { target: { value: 'это была цитата' } });
    rest.answer = () => ({ status: 409, body: { error: 'already-appealed' } });
    fireEvent.click(screen.getByRole('button', { name: 'Отправить' }));
    for (let i = 0; i < 4; i += 1) await act(() => Promise.resolve());
    rest.answer = () => ({ status: 400, body: { error: 'bad-request' } });
    fireEvent.click(screen.getByRole('button', { name: 'Отправить' }));
    for (let i = 0; i < 4; i += 1) await act(() => Promise.resolve());
    expect(toasts()).toEqual(['Обжалование: Это нарушение уже обжаловано — мы его смотрим.', 'Обжалование: Не отправилось. Не получилось. Попробуйте ещё раз.']);
  });

  it('expired and revoked violations offer no appeal; a suspended level closes the product', async () => {
    const past = [violation('v1', { active: false, revokedAt: iso(NOW - HOUR) }), violation('v2', { active: false, expiresAt: iso(NOW - HOUR), appeal: 'upheld' })];
    await shown(() => ({ status: 200, body: record({ level: 500, levelName: 'Доступ приостановлен', toNext: null, violations: past, restrictions: ['Создавать серверы'] }) }));
    expect(screen.getByText(/Продукт закрыт целиком/)).toBeTruthy();
    expect((screen.getByRole('button', { name: /Действующие нарушения: 0/ }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: /Истёкшие нарушения: 2/ }));
    expect(screen.getByText('снято')).toBeTruthy();
    expect(screen.getByText('Обжалование отклонено')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Обжаловать' })).toBeNull();
    expect(screen.queryByText(/Дальше —/)).toBeNull();
  });
});
