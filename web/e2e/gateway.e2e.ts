import { beforeEach, describe, expect, it } from 'vitest';
import type { StandGatewayLog } from '../../tools/stand-service/src/server.js';
import { control, signedInAgain, standRecord, useHarness } from './harness';

const h = useHarness();

beforeEach(async () => {
  await signedInAgain(h);
});

/** The part of the page's store handle these tests read. */
type StoreWindow = {
  __quoval: {
    store: {
      useApp: {
        getState(): {
          messages: Record<string, { toArray(): { id: string; pending?: boolean; failed?: boolean; reactions: unknown[] }[] } | undefined>;
          wsPing: number | null;
          incomingCall: unknown;
          dms: { id: string; members?: { steamId64: string }[] }[];
        };
      };
    };
  };
};

const UUID = '3f2504e0-4f89-41d3-9a0c-0305e82c3301';

const gatewayLog = () => standRecord<StandGatewayLog>(h.service, 'gateway/log');

async function gatewayUp(): Promise<void> {
  await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
}

/** Runs code in the page against the stores (the local development handle). */
function inPage<T>(code: string): Promise<T> {
  return h.page.evaluate(`(async () => { const store = window.__quoval.store; ${code} })()`) as Promise<T>;
}

async function openChannel(channelId: string): Promise<void> {
  await inPage(`store.selectChannel(${JSON.stringify(channelId)}); await store.подтянутьЛенту(${JSON.stringify(channelId)});`);
  await h.page.waitForFunction((id) => (window as unknown as StoreWindow).__quoval.store.useApp.getState().messages[id] !== undefined, channelId);
}

const feed = (channelId: string) =>
  inPage<{ id: string; pending?: boolean; failed?: boolean; finalFail?: string; content: string; reactions: { emoji: string; count: number; mine?: boolean }[] }[]>(
    `return store.useApp.getState().messages[${JSON.stringify(channelId)}]?.toArray() ?? [];`,
  );

describe('gateway', () => {
  it('connects to /ws, greets with the capabilities and keeps the link alive', async () => {
    const log = await gatewayLog();
    expect(log.open).toBe(1);
    expect(log.connections[0]).toMatchObject({ authorized: true, query: '?pv=3&av=0.8.52%2B1796139357767' });
    const types = log.received.map((frame) => frame.t);
    expect(types[0]).toBe('hello');
    expect(log.received[0].d).toEqual({ caps: ['threads', 'share-viewers', 'notify-defaults'] });
    expect(types).toContain('ping');
    await h.page.waitForFunction(() => (window as unknown as StoreWindow).__quoval.store.useApp.getState().wsPing !== null);
  });

  it('reconnects after the link drops', async () => {
    await control(h.service, 'gateway/drop', {});
    await h.page.locator('main[data-gateway="down"]').waitFor();
    await gatewayUp();
    const log = await gatewayLog();
    expect(log.connections).toHaveLength(2);
    expect(log.received.filter((frame) => frame.t === 'hello').map((frame) => frame.connection)).toEqual([1, 2]);
  });

  it('an answer bound to a connection never crosses into the next one', async () => {
    // A ring shows only from a conversation of the user's that holds the caller: Alice's with Boris.
    const withBoris = await h.page.waitForFunction(() =>
      (window as unknown as StoreWindow).__quoval.store.useApp.getState().dms.find((dm) => dm.members?.some((person) => person.steamId64 === '76561198000000002'))?.id,
    );
    const invitation = {
      realmId: UUID,
      callId: UUID,
      invitationId: UUID,
      deliveryId: UUID,
      channelId: (await withBoris.jsonValue()) as string,
      callRevision: 1,
      revision: 1,
      ordinal: 1,
      state: 'ringing',
      deadlineMs: Date.now() + 30_000,
      remainingMs: 30_000,
      from: { id: '76561198000000002', name: 'Борис', avatar: null },
    };
    await control(h.service, 'gateway/push', { frame: { t: 'call:invitation', d: invitation } });
    await h.page.waitForFunction(() => (window as unknown as StoreWindow).__quoval.store.useApp.getState().incomingCall !== null);
    expect(await inPage<boolean>(`return store.useApp.getState().incomingCall.reply.current();`)).toBe(true);
    await control(h.service, 'gateway/drop', {});
    await h.page.locator('main[data-gateway="down"]').waitFor();
    await gatewayUp();
    const late = await inPage<{ current: boolean; sent: boolean }>(`
      const reply = store.useApp.getState().incomingCall.reply;
      return { current: reply.current(), sent: reply.send({ t: 'call:invitation-receipt', d: { deliveryId: '${UUID}', intent: 'declined' } }) };`);
    expect(late).toEqual({ current: false, sent: false });
    const receipts = (await gatewayLog()).received.filter((frame) => frame.t === 'call:invitation-receipt');
    expect(receipts.map((frame) => frame.connection)).toEqual([1]);
  });
});

describe('outbox', () => {
  it('shows a pending row at once and confirms it on the service\'s frame', async () => {
    await openChannel('c1');
    await control(h.service, 'gateway/config', { sendMode: 'silent' });
    const nonce = await inPage<string>(`return store.send({ content: 'привет', channelId: 'c1' });`);
    const rows = await feed('c1');
    expect(rows).toEqual([expect.objectContaining({ id: `pending-${nonce}`, pending: true, content: 'привет' })]);
    const [stored] = (await gatewayLog()).stored;
    await control(h.service, 'gateway/push', { frame: { t: 'msg:new', d: { message: stored, nonce } } });
    await h.page.waitForFunction((id) => (window as unknown as StoreWindow).__quoval.store.useApp.getState().messages.c1?.toArray()[0]?.id === id, stored.id);
    expect(await feed('c1')).toEqual([expect.objectContaining({ id: stored.id, content: 'привет' })]);
    expect(await inPage<string>(`return store.ключСтроки(${JSON.stringify(stored.id)});`)).toBe(`pending-${nonce}`);
  });

  it('re-sends by nonce after a reconnect and the message exists once', async () => {
    await openChannel('c1');
    await control(h.service, 'gateway/config', { sendMode: 'store-and-drop' });
    const nonce = await inPage<string>(`return store.send({ content: 'дойдёт один раз', channelId: 'c1' });`);
    await h.page.waitForFunction(
      (id) => (window as unknown as StoreWindow).__quoval.store.useApp.getState().messages.c1?.toArray().some((row) => row.id !== id && !row.pending),
      `pending-${nonce}`,
      { timeout: 15_000 },
    );
    const log = await gatewayLog();
    const sends = log.received.filter((frame) => frame.t === 'msg:send');
    expect(sends).toHaveLength(2);
    expect(sends.map((frame) => (frame.d as { nonce: string }).nonce)).toEqual([nonce, nonce]);
    expect((sends[1].d as { retry?: boolean }).retry).toBe(true);
    expect(sends[1].connection).toBeGreaterThan(sends[0].connection);
    // The re-send waits its 3 s; the stand-in stamps arrival, and a loaded machine may deliver the first frame late.
    expect(sends[1].at - sends[0].at).toBeGreaterThanOrEqual(2500);
    expect(log.stored).toHaveLength(1);
    const rows = await feed('c1');
    expect(rows.map((row) => row.id)).toEqual([log.stored[0].id]);
  });

  it('marks a refused send with the refusal\'s words', async () => {
    await openChannel('c1');
    await control(h.service, 'gateway/config', { sendMode: 'refuse', refusal: { reason: 'i-blocked' } });
    const nonce = await inPage<string>(`return store.send({ content: 'нельзя', channelId: 'c1' });`);
    await h.page.waitForFunction(() => (window as unknown as StoreWindow).__quoval.store.useApp.getState().messages.c1?.toArray()[0]?.failed === true);
    expect((await feed('c1'))[0]).toMatchObject({
      id: `pending-${nonce}`,
      pending: false,
      finalFail: 'Вы заблокировали этого человека. Снимите блокировку в настройках, чтобы написать.',
    });
    const toasts = await inPage<{ id: string; authorName: string }[]>(`return store.useApp.getState().toasts;`);
    expect(toasts).toContainEqual(expect.objectContaining({ id: 'send-refused', authorName: 'Пользователь заблокирован' }));
  });

  it('a reaction shows at once and is undone when the service refuses it', async () => {
    await openChannel('c1');
    const message = { id: '17000000000000001', channelId: 'c1', authorId: '76561198000000002', authorName: 'Борис', content: 'смешно', createdAt: new Date().toISOString() };
    await control(h.service, 'gateway/push', { frame: { t: 'msg:new', d: { message } } });
    await h.page.waitForFunction(() => (window as unknown as StoreWindow).__quoval.store.useApp.getState().messages.c1?.toArray().length === 1);
    await control(h.service, 'script', { method: 'POST', path: `/api/messages/${message.id}/reactions`, status: 403, body: { error: 'forbidden' }, delayMs: 1000 });
    await inPage(`void store.toggleReaction('${message.id}', '👍');`);
    expect((await feed('c1'))[0].reactions).toEqual([{ emoji: '👍', count: 1, mine: true }]);
    await h.page.waitForFunction(() => (window as unknown as StoreWindow).__quoval.store.useApp.getState().messages.c1!.toArray()[0].reactions.length === 0);
    const toasts = await inPage<{ authorName: string }[]>(`return store.useApp.getState().toasts;`);
    expect(toasts).toContainEqual(expect.objectContaining({ authorName: 'Реакции' }));
  });
});
