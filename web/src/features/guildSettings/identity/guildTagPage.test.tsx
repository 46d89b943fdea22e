import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { scripted } from '../../../services/api/scriptedRequestForTests';
import { GuildTagPage } from './GuildTagPage';

vi.mock('../../../services/api/apiClient', async () => ({ запрос: (await import('../../../services/api/scriptedRequestForTests')).scripted.request }));

const config = { text: 'AB', icon: 'leaf', color: null, accent: null, letters: 'plain', font: 'обычный', enabled: true };
const settings = (change: Record<string, unknown> = {}) => ({ guildId: 'g1', config, revision: 3, identityVersion: 1, moderated: false, eligible: true, level: 'буст 3', renameAfter: null, suspendedAt: null, ...change });
const { answer, sent } = scripted;
const letters = () => screen.getByRole('textbox', { name: 'Буквы тега' });

beforeEach(scripted.clear);
afterEach(cleanup);

describe('the tag page', () => {
  it('shows the plain look with the warning when the level is below the saved decorations', async () => {
    const rich = { ...config, icon: 'crown', color: '#2691c4', accent: '#cb688a', letters: 'gradient', font: 'антиква' };
    answer('GET /api/guilds/g1/settings/tag', { status: 200, body: { tag: settings({ config: rich, level: 'буст 1' }) } });
    render(<GuildTagPage guildId="g1" allowed />);
    await screen.findByText('Часть украшений сейчас не видна: уровень сервера ниже нужного. Они сохранены и вернутся с бустами.');
    const preview = screen.getByRole('region', { name: 'Как тег будет выглядеть' });
    const mark = preview.querySelector('.server-tag')!;
    expect(mark.querySelector('use')!.getAttribute('href')).toBe('/guild-tag-icons-v2.svg#spark');
    expect([mark.getAttribute('data-letters'), mark.getAttribute('data-font')]).toEqual([null, null]);
    expect(screen.getByRole('radio', { name: 'Кубок, набор «Сила»' })).toHaveProperty('disabled', true);
    expect(screen.getByRole('radio', { name: 'Корона, набор «Сила»' })).toHaveProperty('disabled', false);
  });

  it('refuses letters the rule does not take and saves normalised ones against the loaded revision', async () => {
    answer('GET /api/guilds/g1/settings/tag', { status: 200, body: { tag: settings() } });
    answer('PUT /api/guilds/g1/tag', { status: 200, body: { tag: settings({ revision: 4, config: { ...config, text: 'ЛИС' } }) } });
    const saved = vi.fn();
    const { rerender } = render(<GuildTagPage guildId="g1" allowed />);
    fireEvent.change(await screen.findByRole('textbox', { name: 'Буквы тега' }), { target: { value: 'a-b' } });
    expect(screen.getByRole('alert').textContent).toBe('Тег содержит от 1 до 4 букв или цифр.');
    fireEvent.change(letters(), { target: { value: 'лис' } });
    expect(letters()).toHaveProperty('value', 'ЛИС');
    rerender(<GuildTagPage guildId="g1" allowed onDraftChange={saved} />);
    await waitFor(() => expect(saved).toHaveBeenLastCalledWith(expect.objectContaining({ dirty: true, invalid: false })));
    expect(await saved.mock.lastCall![0].save()).toBe(true);
    expect(sent.at(-1)).toEqual({ method: 'PUT', path: '/api/guilds/g1/tag', body: { expectedRevision: 3, config: { ...config, text: 'ЛИС' } } });
  });

  it('shows the rename refusal, and settles a lost save by a resolve without writing again', async () => {
    answer('GET /api/guilds/g1/settings/tag', { status: 200, body: { tag: settings() } });
    answer('PUT /api/guilds/g1/tag', { status: 400, body: { error: 'guild-tag-rename-too-soon' } }, 'silence');
    const handle = vi.fn();
    render(<GuildTagPage guildId="g1" allowed onDraftChange={handle} />);
    fireEvent.change(await screen.findByRole('textbox', { name: 'Буквы тега' }), { target: { value: 'CD' } });
    await waitFor(() => expect(handle).toHaveBeenLastCalledWith(expect.objectContaining({ dirty: true })));
    await handle.mock.lastCall![0].save();
    await waitFor(() => expect(handle).toHaveBeenLastCalledWith(expect.objectContaining({ refusal: 'Буквы тега можно менять раз в 24 часа. Значок и цвет можно менять отдельно.' })));
    await handle.mock.lastCall![0].save();
    await screen.findByText('Результат сохранения неизвестен. Проверьте сохранённый тег.');
    expect(letters()).toHaveProperty('disabled', true);
    answer('POST /api/guilds/g1/tag/resolve', { status: 200, body: { retiredRevision: 3, tag: settings({ revision: 4, config: { ...config, text: 'CD' } }) } });
    fireEvent.click(screen.getByRole('button', { name: 'Проверить, что сохранилось' }));
    await waitFor(() => expect(letters()).toHaveProperty('disabled', false));
    expect(sent.map((sent) => sent.method)).toEqual(['GET', 'PUT', 'PUT', 'POST']);
    expect(sent.at(-1)!.body).toEqual({ expectedRevision: 3 });
    expect(handle).toHaveBeenLastCalledWith(expect.objectContaining({ dirty: false, unknown: false }));
  });

  it('keeps the fields closed without the right', () => {
    render(<GuildTagPage guildId="g1" allowed={false} />);
    expect(screen.getByText('Менять тег может владелец или тот, у кого есть право «Управлять сервером».')).toBeTruthy();
  });
});
