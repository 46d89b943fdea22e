import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setBotsEnabled } from '../../../services/session/featureFlags';
import { permMask } from '../../../shared/permissionBits';
import { answer, resetNet, sent } from '../testing/portalNet';
import { GuildIntegrations } from './GuildIntegrations';

vi.mock('../../../services/api/apiClient', () => import('../testing/portalNet'));

const GUILD = '910000000000000001';
const PATH = `/api/bot-platform/guilds/${GUILD}/integrations`;
const APP = '5b0c6f38-0d7e-4c55-9a53-3f2f4f0c9a11';
const bot = (name: string, permissions: number, extra: Record<string, unknown> = {}) => ({
  id: '6c1d7a49-1e8f-4d66-8b64-4a3a5a1d0b22',
  applicationId: APP,
  name,
  icon: null,
  serviceId: 'b0123456789abcdefghijklmn',
  permissions,
  readMessages: true,
  listenVoice: false,
  channelIds: ['c1', 'c2'],
  roleIds: [],
  managedRoleIds: [],
  events: [],
  version: 1,
  description: 'Прогноз',
  botAvatar: null,
  public: true,
  roleId: null,
  installedBy: '76561198000000001',
  installedByName: 'Алиса',
  installedAt: '2026-03-05T10:00:00.000Z',
  ...extra,
});

beforeEach(() => {
  window.matchMedia = ((query: string) => ({ matches: false, media: query, addEventListener: () => undefined, removeEventListener: () => undefined })) as unknown as typeof window.matchMedia;
  resetNet();
  setBotsEnabled(true);
});
afterEach(() => {
  cleanup();
  setBotsEnabled(false);
});

describe('the server’s integrations', () => {
  it.each([
    [permMask('ADMIN'), '44 права'],
    [permMask('VIEW_CHANNEL', 'SEND_MESSAGES'), '2 права'],
    [permMask('VIEW_CHANNEL'), '1 право'],
  ])('a bot with mask %s shows %s', async (mask, rights) => {
    answer(`GET ${PATH}`, { status: 200, body: { bots: [bot('Погодник', mask)], webhooks: null } });
    render(<GuildIntegrations guildId={GUILD} />);
    expect(await screen.findByText(`Добавил Алиса 5 марта 2026 · ${rights} · 2 канала · читает сообщения`)).toBeTruthy();
    expect(screen.queryByText('Вебхуки')).toBeNull();
  });

  it('removes a bot after asking, announces it and hands focus back to adding', async () => {
    const onData = vi.fn();
    answer(`GET ${PATH}`, { status: 200, body: { bots: [bot('Погодник', 0)], webhooks: [] } });
    answer(`DELETE /api/bot-platform/guilds/${GUILD}/installations/${APP}`, { status: 204, body: null });
    render(<GuildIntegrations guildId={GUILD} onData={onData} />);
    // A click focuses the button it presses, as a browser does; the dialog returns focus from there.
    const remove = await screen.findByRole('button', { name: 'Удалить' });
    remove.focus();
    fireEvent.click(remove);
    expect(screen.getByText('Удалить «Погодник» с сервера?')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Удалить с сервера' }));
    await screen.findByText('Бот «Погодник» удалён с сервера.');
    expect(screen.getByText('На сервере пока нет ботов.')).toBeTruthy();
    await waitFor(() => expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Добавить бота' })));
    expect(onData.mock.calls.at(-1)?.[0].bots).toEqual([]);
  });

  it('without webhooks offers to create one, opening their page to create at once', async () => {
    const open = vi.fn();
    render(<GuildIntegrations guildId={GUILD} cached={{ guildId: GUILD, data: { bots: null, webhooks: [] } }} onOpenWebhooks={open} />);
    fireEvent.click(screen.getByRole('button', { name: 'Создать вебхук' }));
    expect(open).toHaveBeenCalledWith(true);
    expect(sent).toEqual([]);
  });

  it('opens only a bot link of the service’s own origins from the catalogue', async () => {
    answer(`GET ${PATH}`, { status: 200, body: { bots: [], webhooks: null } });
    answer('GET /api/bot-platform/catalog', { status: 200, body: { items: [], next: null } });
    render(<GuildIntegrations guildId={GUILD} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Добавить бота' }));
    await screen.findByText('В каталоге пока нет ботов. Добавить бота можно по ссылке от разработчика.');
    fireEvent.change(screen.getByLabelText('Есть ссылка разработчика?'), { target: { value: `https://elsewhere.example/oauth2/authorize?client_id=${APP}&scope=bot` } });
    fireEvent.click(screen.getByRole('button', { name: 'Открыть' }));
    expect(await screen.findByText('Ссылка на приложение повреждена или неполная. Попросите у разработчика новую.')).toBeTruthy();
    await waitFor(() => expect(sent.some((sent) => sent.path.startsWith('/api/bot-platform/authorize/'))).toBe(false));
  });
});
