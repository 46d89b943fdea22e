// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { setBotsEnabled } from '../../../services/session/featureFlags';
import { useSession } from '../../../services/session/useSession';
import { useApp } from '../../../store/core/useApp';
import { usePrivateReplyStore, type BotPrivateReply } from '../../../store/chat/privateReplies';
import type { BotIntent } from '../../../store/chat/botJournal';
import { BotPortalError, botErrorText } from './botPlatform';
import { buildValues, fieldsOf, forgetListeningBots, pressControl, type ControlSource } from './pressControl';

const net = vi.hoisted(() => ({
  calls: [] as { method: string; path: string; headers: Record<string, string>; body: unknown }[],
  answers: new Map<string, { status: number; body: unknown }>(),
}));
const saved = vi.hoisted(() => ({ intents: new Map<string, unknown>(), full: false, onAdd: null as null | (() => void) }));

vi.mock('../../../services/api/apiClient', () => ({
  запрос: vi.fn(async (path: string, init: RequestInit = {}) => {
    const method = init.method ?? 'GET';
    net.calls.push({ method, path, headers: (init.headers ?? {}) as Record<string, string>, body: init.body ? JSON.parse(String(init.body)) : undefined });
    const answer = net.answers.get(`${method} ${path}`) ?? { status: 404, body: { error: 'not-found' } };
    const ok = answer.status >= 200 && answer.status < 300;
    return { ok, status: answer.status, json: async () => answer.body, ждатьМс: 0, имяЗапроса: null, отказ: ok ? null : (answer.body as Record<string, unknown>) };
  }),
}));
vi.mock('../../../store/chat/botJournal', async (original) => {
  const real = await original<typeof import('../../../store/chat/botJournal')>();
  return {
    ...real,
    addIntent: vi.fn(async (entry: { key: string }) => {
      if (saved.full) throw new real.BotJournalError('bot_journal_full');
      saved.intents.set(entry.key, entry);
      saved.onAdd?.();
    }),
    setIntentState: vi.fn(async (_account: string, key: string, state: string, receiptId?: string) => {
      const next = { ...(saved.intents.get(key) as object), state, ...(receiptId ? { receiptId } : {}) };
      saved.intents.set(key, next);
      return next;
    }),
  };
});

const ME = '76561198000000001';
const GUILD = '910000000000000001';
const CHANNEL = '912000000000000001';
const APP = '5b0c6f38-0d7e-4c55-9a53-3f2f4f0c9a11';
const INST = '6c1d7a49-1e8f-4d66-8b64-4a3a5a1d0b22';
const REF = '8e2f1c44-7a1b-4f6e-b0d2-6c1e9f7a2b33';
const RECEIPT = '9f3a2d55-8b2c-4a7f-a1e3-7d2f0a8b3c44';
const DIGEST = 'a'.repeat(64);
const APPS = `/api/bot-platform/apps/${APP}/installations/${INST}`;
const button = { type: 'button' as const, id: 'refresh', label: 'Обновить', style: 'primary' as const, disabled: false };
const source: ControlSource = { kind: 'message', channelId: CHANNEL, applicationId: APP, ref: REF, name: 'Погодник' };
const bots = { items: [{ applicationId: APP, serviceId: 'b000000000000000pogodnik0', installationId: INST, name: 'Погодник', description: '', icon: null, installationVersion: 3, tokenVersion: 2 }], nextCursor: null };
const definition = (extra: object = {}, messageId = REF) => ({ applicationId: APP, installationId: INST, installationVersion: 3, tokenVersion: 2, channelId: CHANNEL, messageId, definition: button, definitionDigest: DIGEST, ...extra });
const receipt = (extra: object = {}) => ({ id: RECEIPT, installationId: INST, installationVersion: 3, tokenVersion: 2, channelId: CHANNEL, expiresIn: 900, replied: false, replayed: false, ...extra });

function answer(method: string, path: string, status: number, body: unknown) {
  net.answers.set(`${method} ${path}`, { status, body });
}
const posts = () => net.calls.filter((call) => call.method === 'POST');
const only = (): BotIntent => [...saved.intents.values()][0] as BotIntent;
async function failure(promise: Promise<unknown>): Promise<BotPortalError> {
  const error = await promise.then(() => null, (caught: unknown) => caught);
  expect(error).toBeInstanceOf(BotPortalError);
  return error as BotPortalError;
}

beforeEach(() => {
  net.calls.length = 0;
  net.answers.clear();
  saved.intents.clear();
  saved.full = false;
  saved.onAdd = null;
  forgetListeningBots();
  setBotsEnabled(true);
  useSession.setState({ user: { steamId64: ME, name: 'Алиса', avatar: null, status: 'online' } } as never);
  useApp.setState({ currentGuildId: GUILD, currentChannelId: CHANNEL });
  usePrivateReplyStore.setState({ byChannel: {}, ждут: [] });
  answer('GET', `/api/bot-platform/guilds/${GUILD}/channels/${CHANNEL}/command-applications`, 200, bots);
  answer('GET', `${APPS}/channels/${CHANNEL}/messages/${REF}/components/refresh`, 200, definition());
  answer('POST', `${APPS}/interactions`, 200, receipt());
});

describe('pressing a bot’s button', () => {
  it('journals the call, sends it with its key and versions, and waits for the bot', async () => {
    const result = await pressControl(source, button);
    const [post] = posts();
    expect(post.headers).toMatchObject({ 'x-quorin-bot-portal': '1', 'idempotency-key': only().key, 'x-quorin-bot-token-version': '2', 'x-quorin-bot-installation-version': '3' });
    expect(post.body).toEqual({ channelId: CHANNEL, definitionDigest: DIGEST, messageId: REF, componentId: 'refresh', values: {} });
    expect(only()).toMatchObject({ accountId: ME, guildId: GUILD, channelId: CHANNEL, label: 'Действие в ответе бота', state: 'accepted', receiptId: RECEIPT, context: { tokenVersion: 2, installationVersion: 3 } });
    expect(result.receipt.id).toBe(RECEIPT);
    expect(usePrivateReplyStore.getState().ждут).toMatchObject([{ interactionId: RECEIPT, channelId: CHANNEL, name: 'Погодник' }]);
  });

  it.each([
    ['a replied receipt', 200, receipt({ replied: true }), 'replied', null, 0],
    ['a closed receipt', 200, receipt({ expiresIn: 0 }), 'closed', null, 0],
    ['a receipt of another installation version', 200, receipt({ installationVersion: 4 }), 'unknown', 'bot_interaction_unknown', 0],
    ['a definite conflict', 409, { error: 'bot_conflict' }, 'refused', 'bot_conflict', 0],
    ['a quota code with a status it does not come with', 409, { error: 'bot_quota' }, 'unknown', 'bot_interaction_unknown', 0],
    ['no answer at all', 0, null, 'unknown', 'bot_interaction_unknown', 0],
  ])('%s leaves the record %s', async (_, status, body, state, code, waiting) => {
    answer('POST', `${APPS}/interactions`, status, body);
    const outcome = pressControl(source, button);
    if (code) expect((await failure(outcome)).code).toBe(code);
    else await outcome;
    expect(only().state).toBe(state);
    expect(usePrivateReplyStore.getState().ждут).toHaveLength(waiting);
  });

  it.each([
    ['a control that is gone', () => answer('GET', `${APPS}/channels/${CHANNEL}/messages/${REF}/components/refresh`, 404, { error: 'bot_not_found' }), 'bot_component_expired'],
    ['a control that changed', () => answer('GET', `${APPS}/channels/${CHANNEL}/messages/${REF}/components/refresh`, 200, definition({ definition: { ...button, label: 'Иначе' } })), 'bot_definition_changed'],
    ['an answer about another message', () => answer('GET', `${APPS}/channels/${CHANNEL}/messages/${REF}/components/refresh`, 200, definition({}, RECEIPT)), 'bot_data_invalid'],
    ['a bot that does not listen here', () => answer('GET', `/api/bot-platform/guilds/${GUILD}/channels/${CHANNEL}/command-applications`, 200, { items: [], nextCursor: null }), 'bot_not_listening'],
    ['a full journal', () => (saved.full = true), 'bot_journal_full'],
    ['bot features off', () => setBotsEnabled(false), 'bot_unavailable'],
    ['another channel on screen', () => useApp.setState({ currentChannelId: '912000000000000002' }), 'bot_context_changed'],
  ])('%s is refused and nothing is sent', async (_, arrange, code) => {
    arrange();
    const error = await failure(pressControl(source, button));
    expect(error.code).toBe(code);
    expect(error.text).toBe(botErrorText(code));
    expect(posts()).toHaveLength(0);
  });

  it('a switch of channel after the call was written marks it refused without sending', async () => {
    saved.onAdd = () => useApp.setState({ currentChannelId: '912000000000000002' });
    expect((await failure(pressControl(source, button))).code).toBe('bot_context_changed');
    expect(only().state).toBe('refused');
    expect(posts()).toHaveLength(0);
  });
});

describe('what a control sends', () => {
  const form = { type: 'form' as const, id: 'ask', label: 'Спросить', fields: [{ id: 'city', label: 'Город', required: true, maxLength: 10 }, { id: 'note', label: 'Заметка', required: false, maxLength: 200 }] };
  it.each([
    [{ city: 'Тверь', note: '' }, { city: 'Тверь' }],
    [{ city: '   ' }, 'bot_invalid_request'],
    [{ city: 'Петропавловск' }, 'bot_invalid_request'],
    [{}, 'bot_invalid_request'],
  ])('a form given %o sends %o', (given, expected) => {
    const run = () => buildValues(fieldsOf(form), given);
    if (typeof expected === 'string') expect(run).toThrow(BotPortalError);
    else expect(run()).toEqual(expected);
  });

  it('a select sends its one chosen value; a button nothing', () => {
    expect(buildValues(fieldsOf({ type: 'select', id: 'day', label: 'День', options: [{ label: 'Суббота', value: 'sat' }] }), { value: 'sat' })).toEqual({ value: 'sat' });
    expect(buildValues(fieldsOf(button), { value: 'x' })).toEqual({});
  });

  it('a call over the size budget is refused before anything is written', async () => {
    const wide = { ...form, fields: Array.from({ length: 5 }, (_, index) => ({ id: `f${index}`, label: `Поле ${index}`, required: false, maxLength: 1000 })) };
    answer('GET', `${APPS}/channels/${CHANNEL}/messages/${REF}/components/ask`, 200, definition({ definition: wide }));
    const given = Object.fromEntries(wide.fields.map((field) => [field.id, '€'.repeat(1000)]));
    expect((await failure(pressControl(source, wide, given))).code).toBe('bot_invalid_request');
    expect(saved.intents.size).toBe(0);
  });
});

describe('a control under a private reply', () => {
  const reply = (extra: Partial<BotPrivateReply> = {}): BotPrivateReply => ({
    id: REF, accountId: ME, guildId: GUILD, channelId: CHANNEL, interactionId: RECEIPT, applicationId: APP, installationId: INST,
    installationVersion: 3, tokenVersion: 2, name: 'Погодник', icon: null, body: {}, deadline: Date.now() + 60_000, ...extra,
  });
  it('uses the reply’s installation without asking who listens', async () => {
    await pressControl({ kind: 'private', reply: reply() }, button);
    expect(net.calls.some((call) => call.path.includes('command-applications'))).toBe(false);
    expect(posts()[0].body).toMatchObject({ messageId: REF });
  });
  it.each([
    ['after its deadline', { deadline: Date.now() - 1 }, 'bot_interaction_expired'],
    ['when the installation moved on', { installationVersion: 2 }, 'bot_context_changed'],
  ])('is refused %s', async (_, extra, code) => {
    expect((await failure(pressControl({ kind: 'private', reply: reply(extra) }, button))).code).toBe(code);
    expect(posts()).toHaveLength(0);
  });
});
