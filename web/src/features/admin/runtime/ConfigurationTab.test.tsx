import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { consoleScreenHooks, consoleService } from '../adminTestFetch';
import { useConsoleDrafts } from '../consoleDrafts';
import { ConfigurationTab } from './ConfigurationTab';

consoleScreenHooks();

const REVISION = 'a'.repeat(64);
const CONFIGS = {
  runtime: { canEdit: true, revision: REVISION, entries: [{ key: 'trust.budget', label: 'Бюджет нового аккаунта', value: 20, codeValue: 20, group: 'trust', min: 1, max: 100, integer: true }] },
  capabilities: { canEdit: true, revision: REVISION, entries: [{ key: 'capability.animatedAvatar', label: 'Анимированный аватар', value: 'подписка', codeValue: 'подписка', state: 'есть', audience: 'Видят все' }] },
};

describe('the configuration editor', () => {
  it.each([
    ['runtime', 'Защита и нагрузка', 'Бюджет нового аккаунта', '30', 30, true, 'Изменятся проверки новых действий. Уже выданные нарушения и абсолютные сроки действующих штрафов не пересчитываются.'],
    ['capabilities', 'Доступ к возможностям', 'Анимированный аватар', 'все', 'все', false, 'Бесплатный доступ вступит в силу для всех аккаунтов и останется бесплатным. Состояние реализации функции не меняется.'],
  ] as const)('edits the %s configuration under "%s" and saves it to its own address with its own note', async (kind, heading, label, typed, sent, searchable, note) => {
    useConsoleDrafts.setState({ drafts: {} });
    const { calls, answers } = consoleService();
    const saved = { ...CONFIGS[kind], entries: [{ ...CONFIGS[kind].entries[0], value: sent }] };
    answers[`GET /api/admin/configuration/${kind}`] = () => ({ status: 200, body: CONFIGS[kind] });
    answers[`GET /api/admin/configuration/${kind}/history`] = () => ({ status: 200, body: { rows: [], nextCursor: null } });
    answers[`PUT /api/admin/configuration/${kind}`] = () => ({ status: 200, body: saved });
    render(<ConfigurationTab kind={kind} />);
    expect(screen.getByRole('heading', { name: heading })).toBeTruthy();
    const field = await screen.findByLabelText(label);
    expect(screen.queryByRole('searchbox', { name: 'Найти настройку' }) !== null).toBe(searchable);
    fireEvent.change(field, { target: { value: typed } });
    expect(Object.keys(useConsoleDrafts.getState().drafts)).toEqual([kind]);
    fireEvent.click(screen.getByRole('button', { name: 'Проверить конфигурацию (1)' }));
    expect(screen.getByText(note)).toBeTruthy();
    fireEvent.change(screen.getByRole('textbox', { name: 'Причина изменения' }), { target: { value: 'решение совета' } });
    fireEvent.click(screen.getByRole('button', { name: 'Сохранить конфигурацию' }));
    expect(await screen.findByText('Настройки сохранены и применены.')).toBeTruthy();
    expect(calls.find((call) => call.method === 'PUT')).toEqual({ url: `/api/admin/configuration/${kind}`, method: 'PUT', body: { revision: REVISION, reason: 'решение совета', changes: [{ key: CONFIGS[kind].entries[0].key, value: sent }] } });
  });

  it('offers a capability as "Подписка" or "Бесплатно всем" and names who sees it', async () => {
    const { answers } = consoleService();
    answers['GET /api/admin/configuration/capabilities'] = () => ({ status: 200, body: CONFIGS.capabilities });
    render(<ConfigurationTab kind="capabilities" />);
    const field = (await screen.findByLabelText('Анимированный аватар')) as HTMLSelectElement;
    expect([...field.options].map((option) => [option.value, option.text])).toEqual([['подписка', 'Подписка'], ['все', 'Бесплатно всем']]);
    expect(screen.getByText('Видят все')).toBeTruthy();
  });
});
