import 'fake-indexeddb/auto';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setBotsEnabled } from '../../../services/session/featureFlags';
import { useSession } from '../../../services/session/useSession';
import { addIntent, captureJournalEpoch } from '../../../store/chat/botJournal';
import { useApp } from '../../../store/core/useApp';
import BotCommandsPanel from './BotCommandsPanel';
import { freshJournal } from '../../../store/chat/freshJournalForTests';
import { usePrivateReplyStore } from '../../../store/chat/privateReplies';

type Answer = { status: number; body: unknown } | 'silence';
const net = vi.hoisted(() => ({ sent: [] as { method: string; path: string; body: unknown }[], answers: new Map<string, Answer>() }));
vi.mock('../../../services/api/apiClient', () => ({
  запрос: vi.fn(async (path: string, init: RequestInit = {}) => {
    const method = init.method ?? 'GET';
    net.sent.push({ method, path, body: init.body ? JSON.parse(String(init.body)) : undefined });
    const answer = [...net.answers].find(([pattern]) => `${method} ${path}`.startsWith(pattern))?.[1] ?? 'silence';
    if (answer === 'silence') return { ok: false, status: 0, почему: 'нет-связи', json: async () => null, ждатьМс: 0, имяЗапроса: null, отказ: null };
    const ok = answer.status < 300;
    return { ok, status: answer.status, json: async () => answer.body, ждатьМс: 0, имяЗапроса: null, отказ: ok ? null : (answer.body as Record<string, unknown>) };
  }),
}));

const ME = '76561198000000001';
const GUILD = '910000000000000001';
const CHANNEL = '912000000000000001';
const APP = '5b0c6f38-0d7e-4c55-9a53-3f2f4f0c9a11';
const INST = '6c1d7a49-1e8f-4d66-8b64-4a3a5a1d0b22';
const PATH = `/api/bot-platform/apps/${APP}/installations/${INST}`;
const bots = { items: [{ applicationId: APP, serviceId: 'b0123456789abcdefghijklmn', installationId: INST, name: 'Погодник', description: 'Прогноз', icon: null, installationVersion: 1, tokenVersion: 1 }], nextCursor: null };
const command = { name: 'weather', description: 'Прогноз на сегодня', options: [{ name: 'windy', description: 'С ветром', type: 'boolean', required: true }, { name: 'city', description: 'Город', type: 'string', required: false }] };
const commands = { applicationId: APP, installationId: INST, installationVersion: 1, tokenVersion: 1, channelId: CHANNEL, items: [{ definition: command, definitionDigest: 'a'.repeat(64) }], nextCursor: null };
const receipt = (expiresIn: number) => ({ id: '9f3a2d55-8b2c-4a7f-a1e3-7d2f0a8b3c44', installationId: INST, installationVersion: 1, tokenVersion: 1, channelId: CHANNEL, expiresIn, replied: false, replayed: false });

function answer(key: string, value: Answer) {
  net.answers.set(key, value);
}
const panel = (onClose = vi.fn()) => {
  render(<BotCommandsPanel accountId={ME} guildId={GUILD} channelId={CHANNEL} channelName="общий" onClose={onClose} />);
  return onClose;
};
async function openCommand() {
  fireEvent.click(await screen.findByRole('button', { name: /Погодник/ }));
  fireEvent.click(await screen.findByRole('button', { name: /\/weather/ }));
  await screen.findByRole('button', { name: 'Отправить команду' });
  await waitFor(() => expect((screen.getByRole('button', { name: 'Отправить команду' }) as HTMLButtonElement).disabled).toBe(false));
}

beforeEach(async () => {
  await freshJournal();
  net.sent.length = 0;
  net.answers.clear();
  setBotsEnabled(true);
  useSession.setState({ user: { steamId64: ME, name: 'Алиса' } } as never);
  useApp.setState({ currentGuildId: GUILD, currentChannelId: CHANNEL });
  answer(`GET /api/bot-platform/guilds/${GUILD}/channels/${CHANNEL}/command-applications`, { status: 200, body: bots });
  answer(`GET ${PATH}/channels/${CHANNEL}/commands`, { status: 200, body: commands });
});
afterEach(() => {
  cleanup();
  setBotsEnabled(false);
});

describe('the bot commands panel', () => {
  it('checks an unknown call of 10 minutes ago first and opens "Мои вызовы" while it stays unknown', async () => {
    const key = '00000000-0000-4000-8000-000000000001';
    await addIntent({ accountId: ME, guildId: GUILD, channelId: CHANNEL, applicationId: APP, installationId: INST, key, context: { tokenVersion: 1, installationVersion: 1 }, label: '/weather', createdAt: Date.now() - 10 * 60_000, state: 'unknown' }, captureJournalEpoch());
    panel();
    await screen.findByText(/Статус неизвестен/);
    expect(screen.getByRole('radio', { name: 'Мои вызовы' }).getAttribute('aria-checked')).toBe('true');
    expect(net.sent.map((sent) => `${sent.method} ${sent.path}`)).toEqual([`GET ${PATH}/interactions/receipt/${key}`]);
  });

  it('a required select left empty says "Выберите значение." and sends nothing', async () => {
    panel();
    await openCommand();
    fireEvent.click(screen.getByRole('button', { name: 'Отправить команду' }));
    await screen.findByText('Выберите значение.');
    expect(net.sent.filter((sent) => sent.method === 'POST')).toEqual([]);
  });

  it.each([
    [900, true],
    [0, false],
  ])('a receipt with expiresIn %i closes the panel: %s', async (expiresIn, closes) => {
    answer(`POST ${PATH}/interactions`, { status: 200, body: receipt(expiresIn) });
    const onClose = panel();
    await openCommand();
    fireEvent.change(screen.getByRole('combobox', { name: 'С ветром' }), { target: { value: 'yes' } });
    fireEvent.click(screen.getByRole('button', { name: 'Отправить команду' }));
    if (closes) await waitFor(() => expect(onClose).toHaveBeenCalled());
    else {
      await screen.findByText('Срок ответа истёк. Это не подтверждает, что бот не выполнил действие.');
      await screen.findByText(/Время ответа истекло/);
      expect(onClose).not.toHaveBeenCalled();
    }
    const post = net.sent.find((sent) => sent.method === 'POST');
    expect(post?.body).toEqual({ channelId: CHANNEL, definitionDigest: 'a'.repeat(64), command: 'weather', values: { windy: true } });
  });
});

describe('the channel’s bots in pages', () => {
  const LIST = `GET /api/bot-platform/guilds/${GUILD}/channels/${CHANNEL}/command-applications`;
  it('pages through to the last bot: an empty page in between says so, the last offers no further page', async () => {
    const first = net.answers.get(LIST)!;
    net.answers.clear();
    answer(`${LIST}?cursor=10`, { status: 200, body: { items: [{ ...bots.items[0], name: 'Летописец' }], nextCursor: null } });
    answer(`${LIST}?cursor=5`, { status: 200, body: { items: [], nextCursor: '10' } });
    answer(LIST, first === 'silence' ? first : { status: 200, body: { ...bots, nextCursor: '5' } });
    answer(`GET ${PATH}/channels/${CHANNEL}/commands`, { status: 200, body: commands });
    panel();
    await screen.findByRole('button', { name: /Погодник/ });
    expect(screen.queryByText('На этой странице нет доступных ботов.')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Следующая страница' }));
    await screen.findByText('На этой странице нет доступных ботов.');
    expect(screen.queryByRole('button', { name: /Погодник/ })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Следующая страница' }));
    fireEvent.click(await screen.findByRole('button', { name: /Летописец/ }));
    await screen.findByRole('button', { name: /\/weather/ });
    expect(screen.queryByRole('button', { name: 'Следующая страница' })).toBeNull();
    expect(net.sent.filter((sent) => sent.path.includes('command-applications')).map((sent) => sent.path.split('?')[1] ?? '')).toEqual(['', 'cursor=5', 'cursor=10']);
  });
});

describe('a private reply found by the panel', () => {
  const RECEIPT_ID = '9f3a2d55-8b2c-4a7f-a1e3-7d2f0a8b3c44';
  const keep = (deadline: number) =>
    usePrivateReplyStore.setState({
      byChannel: { [CHANNEL]: [{ id: '1f3a2d55-8b2c-4a7f-a1e3-7d2f0a8b3c45', accountId: ME, guildId: GUILD, channelId: CHANNEL, interactionId: RECEIPT_ID, applicationId: APP, installationId: INST, installationVersion: 1, tokenVersion: 1, name: 'Погодник', icon: null, body: { content: 'Ясно, +4 °C', cards: [], components: [] }, deadline }] },
    });
  async function sendReplied() {
    answer(`POST ${PATH}/interactions`, { status: 200, body: { ...receipt(0), replied: true } });
    panel();
    await openCommand();
    fireEvent.change(screen.getByRole('combobox', { name: 'С ветром' }), { target: { value: 'yes' } });
    fireEvent.click(screen.getByRole('button', { name: 'Отправить команду' }));
  }
  afterEach(() => {
    usePrivateReplyStore.setState({ byChannel: {} });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'visible' });
  });

  it('shows it under its own words and hides it when the page is hidden', async () => {
    keep(Date.now() + 60_000);
    await sendReplied();
    const shown = await screen.findByRole('region', { name: 'Личный ответ · виден только вам' });
    expect(shown.textContent).toContain('Ясно, +4 °C');
    expect(screen.getByRole('button', { name: 'Скрыть личный ответ' })).toBeTruthy();
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
    // The page stays hidden; the event is told again until the shown reply has begun listening.
    await waitFor(() => {
      document.dispatchEvent(new Event('visibilitychange'));
      expect(screen.queryByText('Ясно, +4 °C')).toBeNull();
    });
  });

  it('past its deadline it is not shown, and the panel says why', async () => {
    keep(Date.now() - 1);
    await sendReplied();
    await screen.findByText('Личный ответ сейчас недоступен. Бот мог ответить в общий чат, либо срок личного ответа истёк.');
    expect(screen.queryByText('Ясно, +4 °C')).toBeNull();
  });
});

describe('a command that names a member and a channel', () => {
  const naming = { name: 'invite', description: 'Позвать', options: [{ name: 'who', description: 'Кого', type: 'user', required: true }, { name: 'where', description: 'Куда', type: 'channel', required: true }] };
  beforeEach(() => {
    answer(`GET ${PATH}/channels/${CHANNEL}/commands`, { status: 200, body: { ...commands, items: [{ definition: naming, definitionDigest: 'b'.repeat(64) }] } });
    answer(`GET ${PATH}/channels/${CHANNEL}/reference-channels`, { status: 200, body: { applicationId: APP, installationId: INST, channelId: CHANNEL, items: [{ id: CHANNEL, name: 'общий' }, { id: '912000000000000002', name: 'новости' }] } });
    answer(`GET /api/guilds/${GUILD}/members/search?q=`, { status: 200, body: { members: [{ steamId64: '76561198000000002', name: 'boris', nickname: 'Борис', avatar: null }], ещё: true } });
    answer(`POST ${PATH}/interactions`, { status: 200, body: receipt(900) });
  });

  it('finds the member by name, offers the bot’s channels, and refuses to send without them', async () => {
    const onClose = panel();
    fireEvent.click(await screen.findByRole('button', { name: /Погодник/ }));
    fireEvent.click(await screen.findByRole('button', { name: /\/invite/ }));
    const where = (await screen.findByRole('combobox', { name: 'Куда' })) as HTMLSelectElement;
    await waitFor(() => expect(where.disabled).toBe(false));
    expect([...where.options].map((option) => option.textContent)).toEqual(['Выберите значение', '# общий', '# новости']);
    await waitFor(() => expect((screen.getByRole('button', { name: 'Отправить команду' }) as HTMLButtonElement).disabled).toBe(false));
    fireEvent.click(screen.getByRole('button', { name: 'Отправить команду' }));
    expect(await screen.findAllByText('Выберите значение.')).toHaveLength(1);
    fireEvent.change(screen.getByLabelText('Имя участника сервера'), { target: { value: 'Бор' } });
    fireEvent.keyDown(screen.getByLabelText('Имя участника сервера'), { key: 'Enter' });
    const boris = await screen.findByRole('button', { name: 'Борис' });
    expect(screen.getByText('Есть ещё совпадения. Уточните имя.')).toBeTruthy();
    fireEvent.click(boris);
    await screen.findByRole('button', { name: 'Убрать выбор' });
    expect(screen.getByText(/^Борис/)).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Отправить команду' }));
    await screen.findByText('Выберите значение.');
    expect(net.sent.filter((sent) => sent.method === 'POST')).toEqual([]);
    fireEvent.change(where, { target: { value: '912000000000000002' } });
    fireEvent.click(screen.getByRole('button', { name: 'Отправить команду' }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(net.sent.find((sent) => sent.method === 'POST')?.body).toMatchObject({ command: 'invite', values: { who: '76561198000000002', where: '912000000000000002' } });
  });
});
