import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setBotsEnabled } from '../../../services/session/featureFlags';
import { permMask } from '../../../shared/permissionBits';
import { BotAuthorizeModal } from './BotAuthorizeModal';

type Answer = { status: number; body: unknown } | 'silence';
const net = vi.hoisted(() => ({ sent: [] as { method: string; path: string; body: unknown }[], answers: new Map<string, Answer[]>() }));
vi.mock('../../../services/api/apiClient', () => ({
  запрос: vi.fn(async (path: string, init: RequestInit = {}) => {
    const method = init.method ?? 'GET';
    net.sent.push({ method, path, body: init.body ? JSON.parse(String(init.body)) : undefined });
    const queue = net.answers.get(`${method} ${path}`) ?? [];
    const answer = (queue.length > 1 ? queue.shift() : queue[0]) ?? 'silence';
    if (answer === 'silence') return { ok: false, status: 0, почему: 'нет-связи', json: async () => null, ждатьМс: 0, имяЗапроса: null, отказ: null };
    const ok = answer.status < 300;
    return { ok, status: answer.status, json: async () => answer.body, ждатьМс: 0, имяЗапроса: null, отказ: ok ? null : (answer.body as Record<string, unknown>) };
  }),
}));

const APP = '5b0c6f38-0d7e-4c55-9a53-3f2f4f0c9a11';
const GUILD = '910000000000000001';
const BASE = `/api/bot-platform/authorize/${APP}`;
const MANAGER = permMask('VIEW_CHANNEL', 'SEND_MESSAGES', 'READ_HISTORY', 'MANAGE_GUILD');
const card = {
  application: { id: APP, name: 'Погодник', description: 'Прогноз', icon: null, botAvatar: null, serviceId: 'b0123456789abcdefghijklmn', installCount: 2, ownerName: 'Алиса', public: true, messageContent: false, defaultPermissions: permMask('SEND_MESSAGES'), available: true, mine: true },
  guilds: [{ id: GUILD, name: 'Северный клуб', icon: null, installed: true }],
};
const installation = (version: number, channelIds: string[]) => ({ id: '6c1d7a49-1e8f-4d66-8b64-4a3a5a1d0b22', permissions: permMask('VIEW_CHANNEL', 'SEND_MESSAGES'), readMessages: false, listenVoice: false, events: ['interaction.created'], channelIds, roleIds: [], managedRoleIds: [], version });
const guild = (install: ReturnType<typeof installation>) => ({
  permissions: MANAGER,
  channels: [
    { id: 'c1', name: 'общий', type: 'text', categoryId: null, permissions: MANAGER },
    { id: 'c2', name: 'новости', type: 'text', categoryId: null, permissions: MANAGER },
  ],
  installation: install,
});
const answer = (key: string, ...queue: Answer[]) => net.answers.set(key, queue);

beforeEach(() => {
  window.matchMedia = ((query: string) => ({ matches: false, media: query, addEventListener: () => undefined, removeEventListener: () => undefined })) as unknown as typeof window.matchMedia;
  net.sent.length = 0;
  net.answers.clear();
  setBotsEnabled(true);
  answer(`GET ${BASE}`, { status: 200, body: card });
});
afterEach(() => {
  cleanup();
  setBotsEnabled(false);
});

describe('the consent dialog after an uncertain change', () => {
  it.each([
    ['a higher version with equal contents is confirmed', installation(3, ['c1', 'c2']), true],
    ['the same version is not', installation(2, ['c1', 'c2']), false],
    ['a higher version with the channels in another order is not', installation(3, ['c2', 'c1']), false],
  ])('%s', async (_name, after, confirmed) => {
    answer(`GET ${BASE}/guilds/${GUILD}`, { status: 200, body: guild(installation(2, ['c1'])) }, { status: 200, body: guild(after) });
    const done = vi.fn();
    render(<BotAuthorizeModal applicationId={APP} permissions={null} guildId={GUILD} lockGuild onClose={() => undefined} onDone={done} />);
    const news = await screen.findByRole('checkbox', { name: '# новости' });
    expect((screen.getByRole('checkbox', { name: 'Видеть каналы' }) as HTMLInputElement).disabled).toBe(true);
    fireEvent.click(news);
    fireEvent.click(screen.getByRole('button', { name: 'Сохранить доступ' }));
    await screen.findByRole('button', { name: 'Проверить состояние' });
    const patch = net.sent.find((sent) => sent.method === 'PATCH');
    expect(patch?.body).toMatchObject({ channelIds: ['c1', 'c2'], version: 2 });
    fireEvent.click(screen.getByRole('button', { name: 'Проверить состояние' }));
    if (confirmed) await screen.findByText('Доступ «Погодник» на сервере «Северный клуб» обновлён.');
    else await screen.findByText('Выбранный доступ не сохранён. Проверьте текущие настройки и попробуйте ещё раз.');
    expect(net.sent.filter((sent) => sent.method === 'PATCH')).toHaveLength(1);
    expect(done).not.toHaveBeenCalled();
  });
});

describe('the roles a bot gets', () => {
  const role = (id: string, name: string, position: number, permissions = permMask('VIEW_CHANNEL'), managed = false) => ({ id, name, managed, permissions, position });
  const juniors = Array.from({ length: 11 }, (_, index) => role(`r${index + 1}`, `Роль ${index + 1}`, 1));
  const list = [role('@everyone', '@everyone', 0), role('elder', 'Старейшины', 5), role('mods', 'Модераторы', 3), role('admins', 'Админы', 2, permMask('ADMIN')), role('bot', 'Погодник', 2, permMask('VIEW_CHANNEL'), true), ...juniors];
  const names = (group: HTMLElement) => within(group).getAllByRole('checkbox').map((box) => box.parentElement?.textContent);

  it('offers neither bots\' roles nor ADMIN, only roles below the manager, at most 10 of each, in the list\'s order', async () => {
    const mask = permMask('VIEW_CHANNEL', 'SEND_MESSAGES', 'READ_HISTORY', 'MANAGE_GUILD', 'MANAGE_ROLES');
    const body = guild(installation(2, ['c1']));
    answer(`GET ${BASE}/guilds/${GUILD}`, { status: 200, body: { ...body, permissions: mask, channels: body.channels.map((channel) => ({ ...channel, permissions: mask })) } });
    answer(`PATCH /api/bot-platform/guilds/${GUILD}/installations/${APP}`, 'silence');
    render(<BotAuthorizeModal applicationId={APP} permissions={permMask('SEND_MESSAGES', 'MANAGE_ROLES')} guildId={GUILD} lockGuild roles={{ list, managerRank: { owner: false, topRole: 3 } }} onClose={() => undefined} onDone={() => undefined} />);
    await screen.findByRole('checkbox', { name: '# новости' });
    const held = screen.getByRole('group', { name: 'Роли для правил каналов и старшинства' });
    const managed = screen.getByRole('group', { name: 'Роли, которыми бот может управлять' }) as HTMLFieldSetElement;
    expect(names(held)).toEqual(['@everyone', 'Старейшины', 'Модераторы', ...juniors.map((item) => item.name)]);
    expect(names(managed)).toEqual(names(held).slice(1));
    const box = (group: HTMLElement, name: string) => within(group).getByRole('checkbox', { name }) as HTMLInputElement;
    expect([box(held, 'Старейшины').disabled, box(held, 'Модераторы').disabled, box(held, '@everyone').disabled]).toEqual([true, true, false]);
    expect(managed.disabled).toBe(true);
    fireEvent.click(screen.getByRole('checkbox', { name: 'Управление ролями' }));
    expect(managed.disabled).toBe(false);

    for (const name of ['Роль 2', '@everyone', ...juniors.slice(0, 9).map((item) => item.name)]) if (!box(held, name).checked) fireEvent.click(box(held, name));
    expect(within(held).getByText('Выбрано: 10 из 10')).toBeTruthy();
    expect(box(held, 'Роль 10').disabled).toBe(true);
    fireEvent.click(box(managed, 'Роль 11'));
    fireEvent.click(screen.getByRole('button', { name: 'Сохранить доступ' }));
    await screen.findByRole('button', { name: 'Проверить состояние' });
    expect(net.sent.find((sent) => sent.method === 'PATCH')?.body).toMatchObject({ roleIds: ['@everyone', ...juniors.slice(0, 9).map((item) => item.id)], managedRoleIds: ['r11'] });
  });
});

