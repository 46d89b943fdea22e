import 'fake-indexeddb/auto';
import { beforeEach, expect, it, vi } from 'vitest';
import { setBotsEnabled } from '../../../services/session/featureFlags';
import { useSession } from '../../../services/session/useSession';
import { useApp } from '../../../store/core/useApp';
import { listIntents, resetJournal } from '../../../store/chat/botJournal';
import { checkReceipt, sendCall } from './botCalls';
import { botErrorText } from './botPlatform';
import { freshJournal } from '../../../store/chat/freshJournalForTests';

const net = vi.hoisted(() => ({ sent: [] as string[], answers: new Map<string, { status: number; body: unknown }>() }));
vi.mock('../../../services/api/apiClient', () => ({
  запрос: vi.fn(async (path: string, init: RequestInit = {}) => {
    const key = `${init.method ?? 'GET'} ${path}`;
    net.sent.push(key);
    const answer = [...net.answers].find(([pattern]) => key.startsWith(pattern))?.[1];
    if (!answer) return { ok: false, status: 0, почему: 'нет-связи', json: async () => null, ждатьМс: 0, имяЗапроса: null, отказ: null };
    return { ok: true, status: answer.status, json: async () => answer.body, ждатьМс: 0, имяЗапроса: null, отказ: null };
  }),
}));

const ME = '76561198000000001';
const scope = { accountId: ME, guildId: 'g1', channelId: 'c1', applicationId: '5b0c6f38-0d7e-4c55-9a53-3f2f4f0c9a11', installationId: '6c1d7a49-1e8f-4d66-8b64-4a3a5a1d0b22' };
const APP = `/api/bot-platform/apps/${scope.applicationId}/installations/${scope.installationId}`;
const context = { tokenVersion: 2, installationVersion: 3 };
const input = { channelId: 'c1', definitionDigest: 'a'.repeat(64), command: 'weather', values: {} };
const signIn = () => {
  setBotsEnabled(true);
  useSession.setState({ user: { steamId64: ME, name: 'Алиса', avatar: null, status: 'online' } } as never);
};

beforeEach(async () => {
  await freshJournal();
  net.sent.length = 0;
  net.answers.clear();
  signIn();
  useApp.setState({ currentGuildId: 'g1', currentChannelId: 'c1' });
});

it('an unknown call survives sign-out and sign-in and is settled by its receipt, not sent again', async () => {
  await expect(sendCall(scope, input, context, '/weather')).rejects.toMatchObject({ message: botErrorText('bot_interaction_unknown'), uncertain: false });
  const [unknown] = await listIntents(ME);
  expect(unknown.state).toBe('unknown');

  await resetJournal();
  setBotsEnabled(false);
  signIn();

  const [kept] = await listIntents(ME);
  expect(kept.key).toBe(unknown.key);
  const receipt = { id: '9f3a2d55-8b2c-4a7f-a1e3-7d2f0a8b3c44', installationId: scope.installationId, ...context, channelId: 'c1', expiresIn: 0, replied: true, replayed: true };
  net.answers.set(`GET ${APP}/interactions/receipt/${unknown.key}`, { status: 200, body: receipt });
  const checked = await checkReceipt(kept);
  expect(checked.intent).toMatchObject({ state: 'replied', receiptId: receipt.id });
  expect((await listIntents(ME))[0].state).toBe('replied');
  expect(net.sent.filter((sent) => sent.startsWith('POST'))).toHaveLength(1);
});

it('the outcome written behind a returned call is what the next journal read shows', async () => {
  const receipt = { id: '9f3a2d55-8b2c-4a7f-a1e3-7d2f0a8b3c44', installationId: scope.installationId, ...context, channelId: 'c1', expiresIn: 900, replied: false, replayed: false };
  net.answers.set(`POST ${APP}/interactions`, { status: 200, body: receipt });
  const { intent } = await sendCall(scope, input, context, '/weather');
  expect(intent).toMatchObject({ state: 'accepted', receiptId: receipt.id });
  expect(await listIntents(ME)).toMatchObject([{ key: intent.key, state: 'accepted', receiptId: receipt.id }]);
});

/** A command input whose JSON text takes exactly `bytes` bytes. */
function inputOf(bytes: number) {
  const values: Record<string, string> = {};
  for (let index = 0; index < 14; index += 1) values[`k${index}`] = 'x'.repeat(1000);
  values.last = '';
  const base = new TextEncoder().encode(JSON.stringify({ ...input, values })).length;
  values.last = 'x'.repeat(bytes - base);
  return { ...input, values };
}

it('an input of 14337 bytes is refused before the journal, 14336 bytes are sent', async () => {
  await expect(sendCall(scope, inputOf(14_337), context, '/weather')).rejects.toMatchObject({ code: 'bot_invalid_request' });
  expect([net.sent, await listIntents(ME)]).toEqual([[], []]);
  await expect(sendCall(scope, inputOf(14_336), context, '/weather')).rejects.toMatchObject({ code: 'bot_interaction_unknown' });
  expect(net.sent).toEqual([`POST ${APP}/interactions`]);
});
