import { fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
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
