import { beforeEach, describe, expect, it } from 'vitest';
import { signedInAgain, standRecord, useHarness } from './harness';

const h = useHarness();

beforeEach(async () => {
  await signedInAgain(h);
});

function inPage<T>(code: string): Promise<T> {
  return h.page.evaluate(`(async () => { const store = window.__quoval.store; ${code} })()`) as Promise<T>;
}

const ME = '76561198000000001';
const uuid = (n: number) => `3f2504e0-4f89-41d3-9a0c-${String(n).padStart(12, '0')}`;

describe('bot command journal', () => {
  it('keeps 30 entries per account, refuses the 31st, and removes only finished ones', async () => {
    const result = await inPage<{ added: number; refused: string; listed: number; removeAccepted: string; removedReplied: boolean }>(`
      const { journal } = store;
      const at = journal.captureJournalEpoch();
      const entry = (n, state) => ({ accountId: '${ME}', guildId: 'g1', channelId: 'c1', applicationId: '${uuid(1)}', installationId: '${uuid(2)}',
        key: '3f2504e0-4f89-41d3-9a0c-' + String(n).padStart(12, '0'), context: { tokenVersion: 1, installationVersion: 1 }, label: 'команда ' + n,
        createdAt: n, state });
      let added = 0;
      for (let n = 1; n <= 30; n += 1) { await journal.addIntent(entry(n, n === 1 ? 'accepted' : 'replied'), at); added += 1; }
      const refused = await journal.addIntent(entry(31, 'unknown'), at).then(() => 'added', (error) => error.code);
      const listed = (await journal.listIntents('${ME}', at)).length;
      const removeAccepted = await journal.removeIntent('${ME}', entry(1).key, at).then(() => 'removed', (error) => error.code);
      await journal.removeIntent('${ME}', entry(2).key, at);
      const removedReplied = !(await journal.listIntents('${ME}', at)).some((item) => item.key === entry(2).key);
      return { added, refused, listed, removeAccepted, removedReplied };`);
    expect(result).toEqual({ added: 30, refused: 'bot_journal_full', listed: 30, removeAccepted: 'bot_journal_unavailable', removedReplied: true });
  });

  it('a journal reset makes an operation of the old generation fail as changed', async () => {
    const code = await inPage<string>(`
      const { journal } = store;
      const at = journal.captureJournalEpoch();
      await journal.resetJournal();
      return journal.listIntents('${ME}', at).then(() => 'listed', (error) => error.code);`);
    expect(code).toBe('bot_context_changed');
  });
});

describe('shell cache', () => {
  it('gives back the saved rail for 14 days and ignores an older one', async () => {
    // An account the signed-in page never writes for, so its own guild list loads cannot race this.
    const result = await inPage<{ fresh: unknown; old: unknown; other: unknown }>(`
      const day = 86_400_000;
      const now = Date.now();
      await store.writeShellCache('76561198000000009', [{ id: 'g1', name: 'Клуб', icon: null }], now - 13 * day);
      const fresh = await store.readShellCache('76561198000000009', now);
      const old = await store.readShellCache('76561198000000009', now + 2 * day);
      const other = await store.readShellCache('76561198000000002', now);
      return { fresh, old, other };`);
    expect(result).toEqual({ fresh: [{ id: 'g1', name: 'Клуб', icon: null }], old: null, other: null });
  });
});

describe('settings sync and the service worker', () => {
  it('two changes within 300 ms go as one PATCH', async () => {
    const outcomes = await inPage<{ ok: boolean; status: number }[]>(`
      const first = store.saveSettings({ theme: 'light' });
      await new Promise((resolve) => setTimeout(resolve, 100));
      const second = store.saveSettings({ chatFontPx: 18 });
      return Promise.all([first, second]);`);
    expect(outcomes).toEqual([
      { ok: true, status: 204 },
      { ok: true, status: 204 },
    ]);
    const saves = await standRecord<unknown[]>(h.service, 'settings-saves');
    expect(saves).toEqual([{ theme: 'light', chatFontPx: 18 }]);
    const settings = await h.page.evaluate(() => (window as unknown as { __quoval: { session: { getState(): { user: { settings: unknown } } } } }).__quoval.session.getState().user.settings);
    expect(settings).toMatchObject({ theme: 'light', chatFontPx: 18 });
  });

  it('registers the worker at /sw.js', async () => {
    const scope = await h.page.evaluate(async () => (await navigator.serviceWorker.ready).scope);
    expect(scope).toBe(`${h.service.origin}/`);
  });
});
