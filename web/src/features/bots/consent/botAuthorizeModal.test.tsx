import { cleanup, fireEvent, render, screen } from '@testing-library/react';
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
