import { fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { consoleScreenHooks, consoleService, type Answer } from '../adminTestFetch';
import { StandingTab } from './StandingTab';

consoleScreenHooks();

const USER = '76561198000000077';
const CARD = `/api/admin/standing/${USER}`;
const violation = (id: string, reason: string) => ({
  id, severity: 'light', reason, details: null, source: 'auto', appeal: 'none', active: true,
  createdAt: '2026-01-01T00:00:00.000Z', expiresAt: '2099-01-01T00:00:00.000Z', revokedAt: null,
});
const card = (violations: ReturnType<typeof violation>[], cursor: string | null) => ({
  userId: USER, name: 'Зоя', level: 0, weight: 2, levelName: 'Всё в порядке', until: null, restrictions: [], reports: { reviewed: 0, upheld: 0 }, курсорНарушений: cursor, violations,
});

describe('the standing card', () => {
  it.each<[string, () => Answer, string[], string | null, string | null]>([
    ['a page of older ones', () => ({ status: 200, body: card([violation('v1', 'спам'), violation('v0', 'флуд')], null) }), ['спам', 'флуд'], null, null],
    ['a refused page', () => ({ status: 500, body: {} }), ['спам'], 'Не догрузилось — показанное выше на месте.', 'Не догрузилось — ещё раз'],
    ['a page that brings the same cursor', () => ({ status: 200, body: card([violation('v0', 'флуд')], 'v1') }), ['спам'], 'Не догрузилось — показанное выше на месте. Сервер вернул неполную карточку репутации.', 'Не догрузилось — ещё раз'],
    ['no answer', () => { throw new TypeError('network'); }, ['спам'], 'Не удалось прочитать продолжение. Повторите загрузку.', 'Не догрузилось — ещё раз'],
  ])('"Показать ещё" meeting %s', async (_case, next, reasons, note, button) => {
    const { calls, answers } = consoleService();
    answers[`GET ${CARD}`] = () => ({ status: 200, body: card([violation('v1', 'спам')], 'v1') });
    answers[`GET ${CARD}?cursor=v1`] = next;
    render(<StandingTab selected={USER} onSelect={() => undefined} />);
    const panel = await screen.findByRole('region', { name: 'Репутация' });
    fireEvent.click(await within(panel).findByRole('button', { name: 'Показать ещё' }));
    if (note) expect(await within(panel).findByText(new RegExp(`^${note.replace(/[.]/g, '\\.')}`))).toBeTruthy();
    else await within(panel).findByText('флуд');
    expect([...panel.querySelectorAll('.admin-report > strong')].map((row) => row.firstChild?.textContent?.trim())).toEqual(reasons);
    expect(within(panel).queryByRole('button', { name: /Показать ещё|Не догрузилось/ })?.textContent ?? null).toBe(button);
    expect(calls.filter((call) => call.url === `${CARD}?cursor=v1`)).toHaveLength(1);
  });
});

const appeal = (index: number) => ({
  id: `a${index}`, userId: `7656119800000${String(index).padStart(4, '0')}`, name: `Человек ${index}`, avatar: null, severity: 'light', reason: `причина ${index}`,
  details: null, appealText: '', expiresAt: '2099-01-01T00:00:00.000Z', cursor: `c${index}`,
});
const appeals = (from: number, count: number) => ({ status: 200, body: { items: Array.from({ length: count }, (_, index) => appeal(from + index)) } });

describe('the appeals queue', () => {
  it.each([
    [50, true],
    [49, false],
  ])('a first page of %i rows offers more: %s', async (size, more) => {
    const { answers } = consoleService();
    answers['GET /api/admin/appeals'] = () => appeals(0, size);
    render(<StandingTab selected={null} onSelect={() => undefined} />);
    await screen.findByText(/^причина 0 ·/);
    expect(screen.queryByRole('button', { name: 'Показать ещё' }) !== null).toBe(more);
  });

  it('asks for the page after the last row\'s cursor; a failed page keeps the rows and says why under the button', async () => {
    const { answers, calls } = consoleService();
    let failing = true;
    answers['GET /api/admin/appeals'] = () => appeals(0, 50);
    answers['GET /api/admin/appeals?after=c49'] = () => (failing ? { status: 200, body: { items: 'нет' } } : appeals(50, 3));
    render(<StandingTab selected={null} onSelect={() => undefined} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Показать ещё' }));
    expect(await screen.findByText('Сервер прислал неполные или неверные данные. Повторите загрузку.')).toBeTruthy();
    expect(screen.getAllByText(/^причина \d+ ·/)).toHaveLength(50);
    failing = false;
    fireEvent.click(screen.getByRole('button', { name: 'Не догрузилось — ещё раз' }));
    expect(await screen.findByText(/^причина 52 ·/)).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Показать ещё' })).toBeNull();
    expect(calls.filter((call) => call.url === '/api/admin/appeals?after=c49')).toHaveLength(2);
  });

  it('a decision answered "gone" takes the row out without reading the queue again', async () => {
    const { answers, calls } = consoleService();
    answers['GET /api/admin/appeals'] = () => appeals(0, 50);
    answers['POST /api/admin/appeals/a0'] = () => ({ status: 404, body: { error: 'gone' } });
    render(<StandingTab selected={null} onSelect={() => undefined} />);
    fireEvent.click(within((await screen.findByText(/^причина 0 ·/)).closest('li') as HTMLElement).getByRole('button', { name: 'Отменить нарушение' }));
    await vi.waitFor(() => expect(screen.queryByText(/^причина 0 ·/)).toBeNull());
    expect(calls.filter((call) => call.url === '/api/admin/appeals')).toHaveLength(1);
    expect(calls.find((call) => call.method === 'POST')?.body).toEqual({ decision: 'overturned' });
  });

  it('a first page that fails is no empty queue', async () => {
    const { answers } = consoleService();
    answers['GET /api/admin/appeals'] = () => ({ status: 200, body: { items: {} } });
    render(<StandingTab selected={null} onSelect={() => undefined} />);
    expect(await screen.findByText('Очередь не загрузилась — это не «никто не ждёт».')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Попробовать снова' })).toBeTruthy();
    expect(screen.queryByText('Никто не ждёт ответа — очередь пуста.')).toBeNull();
  });
});
