import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setBotsEnabled } from '../../../services/session/featureFlags';
import { sessionCore } from '../../../services/session/sessionCore';
import { useSession } from '../../../services/session/useSession';
import { permMask } from '../../../shared/permissionBits';
import { useApp } from '../../../store';
import { answer, resetNet, sent } from '../testing/portalNet';
import { createdAnswer, HOOK_SECRET } from '../testing/webhookAnswers';
import { WebhooksManager } from './WebhooksManager';

const net = vi.hoisted(() => ({ notices: [] as string[] }));
vi.mock('../../../services/api/apiClient', () => import('../testing/portalNet'));
vi.mock('../../../kit/notice', () => ({ notice: (text: string) => net.notices.push(text) }));
vi.mock('../../../kit/confirm', () => ({ ConfirmDialog: async () => true }));

const ME = '76561198000000001';
const GUILD = '910000000000000001';
const FULL = 'c-full';
const OPEN = 'c-open';
const MANAGER = permMask('VIEW_CHANNEL', 'SEND_MESSAGES', 'MANAGE_WEBHOOKS');
const SECRET = HOOK_SECRET;
const HOOK = '0b7e2f1c-3a4d-4e5f-8a9b-1c2d3e4f5a6b';
const hooksOf = (channelId: string) => `/api/bot-platform/guilds/${GUILD}/channels/${channelId}/webhooks`;
const uuid = (n: number) => `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`;

const summaryRow = (n: number, channelId: string, name: string, extra: Record<string, unknown> = {}) => ({
  id: uuid(n),
  serviceId: `b${String(n).padStart(24, '0')}`,
  name,
  icon: null,
  channelId,
  channelName: channelId === FULL ? 'полный' : 'общий',
  createdBy: ME,
  createdByName: 'Алиса',
  createdAt: new Date(Date.UTC(2026, 0, 1, 0, n)).toISOString(),
  lastUsedAt: null,
  tokenActive: true,
  tokenVersion: 1,
  urlStored: true,
  disabled: false,
  ...extra,
});
const listRow = (id: string, name: string, extra: Record<string, unknown> = {}) => ({
  id,
  serviceId: 'b0123456789abcdefghijklmn',
  name,
  icon: null,
  ownerId: ME,
  ownerName: 'Алиса',
  createdAt: '2026-12-28T10:00:00.000Z',
  disabled: false,
  deletedAt: null,
  revokedAt: null,
  tokenVersion: 1,
  tokenActive: true,
  urlStored: true,
  installationId: uuid(99),
  installedBy: ME,
  installedByName: 'Алиса',
  messagesSent: 0,
  lastUsedAt: null,
  ...extra,
});
const created = (id: string, name: string) => createdAnswer(id, name);

function guild(masks: Record<string, number>) {
  useApp.setState({
    guild: {
      id: GUILD,
      name: 'Северный клуб',
      ownerId: 'someone-else',
      me: { permissions: MANAGER, topRole: 1, owner: false, roleIds: [] },
      categories: [],
      channels: [
        { id: FULL, guildId: GUILD, categoryId: null, type: 'text', name: 'полный', position: 0, topic: null },
        { id: OPEN, guildId: GUILD, categoryId: null, type: 'text', name: 'общий', position: 1, topic: null },
      ],
      channelPerms: masks,
      members: [],
    } as never,
  });
}

beforeEach(() => {
  window.matchMedia = ((query: string) => ({ matches: false, media: query, addEventListener: () => undefined, removeEventListener: () => undefined })) as unknown as typeof window.matchMedia;
  resetNet();
  net.notices.length = 0;
  setBotsEnabled(true);
  useSession.setState({ user: { steamId64: ME, name: 'Алиса', avatar: null, status: 'online' } as never, status: 'in' });
  sessionCore.lifetime = { epoch: sessionCore.epoch, actor: ME } as never;
  guild({ [FULL]: MANAGER, [OPEN]: MANAGER });
});
afterEach(() => {
  cleanup();
  setBotsEnabled(false);
  vi.unstubAllGlobals();
});

const fullChannel = Array.from({ length: 10 }, (_, n) => summaryRow(n + 1, FULL, `Полный ${n}`));

describe('the server’s webhooks', () => {
  it('creates the next free default name in the first channel with room, and shows a reserved name as the default', async () => {
    const rows = [...fullChannel, summaryRow(20, OPEN, 'Капитан Хук'), summaryRow(21, OPEN, 'Капитан Хук 3'), summaryRow(22, OPEN, 'Поддержка')];
    answer(`POST ${hooksOf(OPEN)}`, { status: 201, body: created(HOOK, 'Капитан Хук 2') });
    answer(`GET ${hooksOf(OPEN)}`, { status: 200, body: [listRow(HOOK, 'Капитан Хук 2')] });
    render(<WebhooksManager mode="guild" guildId={GUILD} rows={rows} />);
    expect(screen.getAllByText('Капитан Хук')).toHaveLength(2);
    expect(screen.queryByText('Поддержка')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Новый вебхук' }));
    await waitFor(() => expect(net.notices).toContain('Вебхук «Капитан Хук 2» создан'));
    expect(sent.find((sent) => sent.method === 'POST')).toEqual({ method: 'POST', path: hooksOf(OPEN), body: { name: 'Капитан Хук 2', description: '' } });
    expect(((await screen.findByLabelText('Имя')) as HTMLInputElement).value).toBe('Капитан Хук 2');
    const move = screen.getByRole('option', { name: '#полный — 10 из 10' }) as HTMLOptionElement;
    expect(move.disabled).toBe(true);
  });

  it('refuses to create where every channel is full, and where none may be written to', () => {
    const { unmount } = render(<WebhooksManager mode="guild" guildId={GUILD} rows={fullChannel.map((row, n) => (n < 5 ? row : { ...row, channelId: OPEN }))} />);
    expect(screen.queryByText('Во всех доступных каналах уже по 10 вебхуков.')).toBeNull();
    unmount();
    guild({ [FULL]: MANAGER, [OPEN]: permMask('VIEW_CHANNEL', 'MANAGE_WEBHOOKS') });
    render(<WebhooksManager mode="guild" guildId={GUILD} rows={fullChannel} />);
    expect(screen.getByText('Во всех доступных каналах уже по 10 вебхуков.')).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Новый вебхук' }) as HTMLButtonElement).disabled).toBe(true);
  });

  it('refuses a creation answer whose token names another webhook, and then locks changes until the list is read', async () => {
    answer(`POST ${hooksOf(OPEN)}`, { status: 201, body: { ...created(HOOK, 'Капитан Хук'), token: `qrnhook_${uuid(7)}_${SECRET}` } });
    answer(`GET /api/bot-platform/guilds/${GUILD}/integrations`, { status: 200, body: { bots: null, webhooks: fullChannel } });
    render(<WebhooksManager mode="guild" guildId={GUILD} rows={fullChannel} />);
    fireEvent.click(screen.getByRole('button', { name: 'Новый вебхук' }));
    await screen.findByText(/Не удалось узнать результат действия/);
    expect(sent.map((sent) => `${sent.method} ${sent.path}`)).toEqual([`POST ${hooksOf(OPEN)}`]);
    expect(screen.queryByLabelText('Имя')).toBeNull();
    expect((screen.getByRole('button', { name: 'Новый вебхук' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Обновить список' }));
    await waitFor(() => expect(screen.queryByText(/Не удалось узнать результат действия/)).toBeNull());
    expect((screen.getByRole('button', { name: 'Новый вебхук' }) as HTMLButtonElement).disabled).toBe(false);
  });

  it('copies an address learnt at creation after the service lost it, and tests it by posting straight to it', async () => {
    const writes: string[] = [];
    Object.defineProperty(navigator, 'clipboard', { configurable: true, value: { writeText: async (text: string) => void writes.push(text) } });
    const posts: { url: string; init: RequestInit }[] = [];
    vi.stubGlobal('fetch', async (url: string, init: RequestInit) => {
      posts.push({ url, init });
      return new Response(JSON.stringify({ id: '1', channel_id: OPEN, webhook_id: HOOK }), { status: 200 });
    });
    answer(`POST ${hooksOf(OPEN)}`, { status: 201, body: created(HOOK, 'Капитан Хук') });
    answer(`GET ${hooksOf(OPEN)}`, { status: 200, body: [listRow(HOOK, 'Капитан Хук')] });
    answer(`POST ${hooksOf(OPEN)}/${HOOK}/reveal`, { status: 404, body: { error: 'bot_not_found' } });
    render(<WebhooksManager mode="guild" guildId={GUILD} rows={fullChannel} />);
    fireEvent.click(screen.getByRole('button', { name: 'Новый вебхук' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Копировать URL вебхука' }));
    await screen.findByRole('button', { name: 'Скопировано' });
    expect(writes).toEqual([new URL(`/api/webhooks/${HOOK}/${SECRET}`, window.location.href).href]);
    fireEvent.click(screen.getByRole('button', { name: 'Отправить проверку' }));
    await waitFor(() => expect(net.notices).toContain('Проверка отправлена в #общий'));
    expect(posts[0].url).toMatch(new RegExp(`/api/webhooks/${HOOK}/${SECRET}\\?wait=true$`));
    expect([posts[0].init.credentials, posts[0].init.referrerPolicy]).toEqual(['omit', 'no-referrer']);
    expect(JSON.parse(String(posts[0].init.body))).toEqual({ content: 'Проверка вебхука «Капитан Хук»: сообщения из внешних сервисов будут приходить сюда.' });
    expect(screen.getByText(/^1 сообщение за час · последнее — /)).toBeTruthy();
  });

  it('rotates at the version it holds; a conflict reads the list again and raises no stale banner', async () => {
    answer(`POST ${hooksOf(OPEN)}/${HOOK}/token/rotate`, { status: 409, body: { error: 'bot_conflict' } });
    answer(`GET ${hooksOf(OPEN)}`, { status: 200, body: [listRow(HOOK, 'Сборки', { tokenVersion: 4 })] });
    render(<WebhooksManager mode="guild" guildId={GUILD} rows={[summaryRow(1, OPEN, 'Сборки', { id: HOOK, tokenVersion: 3 })]} />);
    fireEvent.click(screen.getByRole('button', { name: /Сборки/ }));
    fireEvent.click(screen.getByRole('button', { name: 'Сменить ссылку' }));
    await screen.findByText('Другое действие ещё выполняется. Обновите состояние перед следующим действием.');
    expect(sent.find((sent) => sent.path.endsWith('/token/rotate'))?.body).toEqual({ expectedVersion: 3 });
    expect(sent.some((sent) => sent.method === 'GET' && sent.path === hooksOf(OPEN))).toBe(true);
    expect(screen.queryByText('Список вебхуков мог устареть — обновите его.')).toBeNull();
    answer(`POST ${hooksOf(OPEN)}/${HOOK}/token/rotate`, { status: 200, body: { ...created(HOOK, 'Сборки'), tokenVersion: 5, installationId: undefined } });
    fireEvent.click(screen.getByRole('button', { name: 'Сменить ссылку' }));
    await waitFor(() => expect(net.notices).toContain('Ссылка сменена — скопируйте новую и вставьте в сервис'));
    expect(sent.filter((sent) => sent.path.endsWith('/token/rotate')).at(-1)?.body).toEqual({ expectedVersion: 4 });
  });

  it('saves only a changed name, and never an empty one', async () => {
    answer(`PATCH ${hooksOf(OPEN)}/${HOOK}`, { status: 200, body: { ...listRow(HOOK, 'Ночные сборки'), channelId: OPEN, channelName: 'общий' } });
    render(<WebhooksManager mode="guild" guildId={GUILD} rows={[summaryRow(1, OPEN, 'Сборки', { id: HOOK })]} />);
    fireEvent.click(screen.getByRole('button', { name: /Сборки/ }));
    fireEvent.change(screen.getByLabelText('Имя'), { target: { value: '   ' } });
    expect(screen.getAllByText('Имя не может быть пустым').length).toBeGreaterThan(0);
    fireEvent.keyDown(screen.getByLabelText('Имя'), { key: 'Enter' });
    expect(sent.some((sent) => sent.method === 'PATCH')).toBe(false);
    fireEvent.change(screen.getByLabelText('Имя'), { target: { value: ' Ночные сборки ' } });
    fireEvent.keyDown(screen.getByLabelText('Имя'), { key: 'Enter' });
    await waitFor(() => expect(sent.find((sent) => sent.method === 'PATCH')?.body).toEqual({ name: 'Ночные сборки' }));
  });

  it('refuses an icon of another type or over 5 MiB before uploading it', async () => {
    render(<WebhooksManager mode="guild" guildId={GUILD} rows={[summaryRow(1, OPEN, 'Сборки', { id: HOOK })]} />);
    fireEvent.click(screen.getByRole('button', { name: /Сборки/ }));
    const picker = screen.getByLabelText('Файл значка вебхука');
    for (const [file, text] of [
      [new File(['GIF89a'], 'кот.gif', { type: 'image/gif' }), 'Для значка подойдёт PNG, JPEG или WebP.'],
      [new File([new Uint8Array(5 * 1024 * 1024 + 1)], 'большой.png', { type: 'image/png' }), 'Для значка выберите изображение размером до 5 МБ.'],
    ] as const) {
      fireEvent.change(picker, { target: { files: [file] } });
      expect(await screen.findByText(text)).toBeTruthy();
    }
    expect(sent).toEqual([]);
  });

  it('uploads a new icon as a face picture and saves only the icon; removing it saves null, and a refusal shows in the bar', async () => {
    const icon = `/uploads/${'a'.repeat(32)}.webp`;
    answer('POST /api/upload?для=лицо', { status: 200, body: { url: icon } });
    answer(`PATCH ${hooksOf(OPEN)}/${HOOK}`, { status: 200, body: { ...listRow(HOOK, 'Сборки', { icon }), channelId: OPEN, channelName: 'общий' } });
    render(<WebhooksManager mode="guild" guildId={GUILD} rows={[summaryRow(1, OPEN, 'Сборки', { id: HOOK })]} />);
    fireEvent.click(screen.getByRole('button', { name: /Сборки/ }));
    expect(screen.queryByRole('button', { name: 'Убрать' })).toBeNull();
    fireEvent.change(screen.getByLabelText('Файл значка вебхука'), { target: { files: [new File(['png'], 'значок.png', { type: 'image/png' })] } });
    fireEvent.click(await screen.findByRole('button', { name: 'Сохранить изменения' }));
    await waitFor(() => expect(sent.find((sent) => sent.method === 'PATCH')?.body).toEqual({ icon }));
    expect(sent[0]).toMatchObject({ method: 'POST', path: '/api/upload?для=лицо' });
    answer(`PATCH ${hooksOf(OPEN)}/${HOOK}`, { status: 400, body: { error: 'bot_icon_format' } });
    fireEvent.click(await screen.findByRole('button', { name: 'Убрать' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Сохранить изменения' }));
    expect(await screen.findByText('Для значка подойдёт PNG, JPEG или WebP.')).toBeTruthy();
    expect(sent.filter((sent) => sent.method === 'PATCH').at(-1)?.body).toEqual({ icon: null });
  });
});

describe('one channel’s webhooks', () => {
  it.each([
    ['ten webhooks', MANAGER, 10, 'В канале уже 10 из 10 вебхуков — удалите ненужный, чтобы добавить новый.'],
    ['no right to write', permMask('VIEW_CHANNEL', 'MANAGE_WEBHOOKS'), 0, 'Нужно право «Отправлять сообщения» в этом канале — без него вебхук не создать и ссылку не выпустить.'],
  ])('with %s creating is refused with its reason', async (_, mask, count, reason) => {
    guild({ [FULL]: MANAGER, [OPEN]: mask });
    answer(`GET ${hooksOf(OPEN)}`, { status: 200, body: Array.from({ length: count }, (_, n) => listRow(uuid(n + 1), `Хук ${n}`)) });
    render(<WebhooksManager mode="channel" guildId={GUILD} channelId={OPEN} privateChannel />);
    expect(await screen.findByText(reason)).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Новый вебхук' }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByText('Канал закрыт: сообщения вебхука увидят только те, кому он открыт.')).toBeTruthy();
  });
});
