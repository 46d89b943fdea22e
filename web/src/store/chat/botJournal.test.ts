import 'fake-indexeddb/auto';
import { beforeEach, describe, expect, it } from 'vitest';
import { addIntent, captureJournalEpoch, listIntents, resetJournal, type BotIntent, type IntentState } from './botJournal';
import { freshJournal } from './freshJournalForTests';

const ME = '76561198000000001';
const OTHER = 'u0123456789abcdefgh';
let serial = 0;
const intent = (state: IntentState, accountId = ME): BotIntent => {
  serial += 1;
  return {
    accountId,
    guildId: 'g1',
    channelId: 'c1',
    applicationId: '5b0c6f38-0d7e-4c55-9a53-3f2f4f0c9a11',
    installationId: '6c1d7a49-1e8f-4d66-8b64-4a3a5a1d0b22',
    key: `00000000-0000-4000-8000-${String(serial).padStart(12, '0')}`,
    context: { tokenVersion: 1, installationVersion: 1 },
    label: '/погода',
    createdAt: 1_700_000_000_000 + serial,
    state,
  };
};

beforeEach(async () => {
  await freshJournal();
});

describe('the call journal at sign-out', () => {
  it('keeps every account’s unsettled calls and forgets the finished ones', async () => {
    const kept = [intent('unknown'), intent('accepted'), intent('unknown', OTHER)];
    for (const entry of [...kept, intent('replied'), intent('closed'), intent('refused', OTHER)]) await addIntent(entry, captureJournalEpoch());
    await expect(resetJournal()).resolves.toBe(true);
    expect((await listIntents(ME)).map((entry) => entry.key).sort()).toEqual([kept[0].key, kept[1].key].sort());
    expect((await listIntents(OTHER)).map((entry) => entry.key)).toEqual([kept[2].key]);
  });

  it('refuses the 31st record of an account and counts kept records toward it', async () => {
    for (let index = 0; index < 30; index += 1) await addIntent(intent('unknown'), captureJournalEpoch());
    await resetJournal();
    await expect(addIntent(intent('unknown'), captureJournalEpoch())).rejects.toMatchObject({ code: 'bot_journal_full' });
    expect(await listIntents(ME)).toHaveLength(30);
    await expect(addIntent(intent('unknown', OTHER), captureJournalEpoch())).resolves.toBeUndefined();
  });

  it('an operation begun before the reset reports the changed session', async () => {
    const before = captureJournalEpoch();
    await resetJournal();
    await expect(addIntent(intent('unknown'), before)).rejects.toMatchObject({ code: 'bot_context_changed' });
  });

  it('another tab deleting the journal is not blocked by this one, whose running session ends', async () => {
    const before = captureJournalEpoch();
    await addIntent(intent('unknown'), before);
    await new Promise((resolve, reject) => {
      const request = indexedDB.deleteDatabase('quoval-bot-intents-v1');
      request.onsuccess = resolve;
      request.onblocked = () => reject(new Error('blocked'));
    });
    await expect(listIntents(ME, before)).rejects.toMatchObject({ code: 'bot_context_changed' });
    await addIntent(intent('unknown'), captureJournalEpoch());
    expect(await listIntents(ME)).toHaveLength(1);
  });
});
