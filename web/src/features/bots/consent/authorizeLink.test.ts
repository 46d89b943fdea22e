import { describe, expect, it } from 'vitest';
import { SERVICE_ORIGINS } from '../../../services/api/serviceOrigins';
import { PERM } from '../../../shared/permissionBits';
import { botLink, keepPendingLink, readBotLink, takePendingLink, type BotLink } from './authorizeLink';

const APP = '5b0c6f38-0d7e-4c55-9a53-3f2f4f0c9a11';
const ORIGIN = SERVICE_ORIGINS[0];
const link = (query: string, path = '/oauth2/authorize') => readBotLink(`${ORIGIN}${path}?${query}`, [ORIGIN]);

function memoryStorage(): Storage {
  const items = new Map<string, string>();
  return {
    get length() {
      return items.size;
    },
    clear: () => items.clear(),
    getItem: (key) => items.get(key) ?? null,
    key: (index) => [...items.keys()][index] ?? null,
    removeItem: (key) => void items.delete(key),
    setItem: (key, value) => void items.set(key, value),
  };
}

describe('reading a bot link', () => {
  it.each<[string, string, Partial<BotLink> | null]>([
    ['a plain link', `client_id=${APP}`, { applicationId: APP, permissions: null, guildId: null, lockGuild: false }],
    ['an upper-case id', `client_id=${APP.toUpperCase()}&scope=bot`, { applicationId: APP }],
    ['two scope words with bot', `client_id=${APP}&scope=commands+bot`, { applicationId: APP }],
    ['a scope without bot', `client_id=${APP}&scope=identify`, null],
    ['no application id', 'scope=bot', null],
    ['17 digits of permissions are ignored', `client_id=${APP}&permissions=12345678901234567`, { permissions: null }],
    ['a signed mask is ignored', `client_id=${APP}&permissions=-8`, { permissions: null }],
    ['ADMIN is dropped from the mask', `client_id=${APP}&permissions=${PERM.ADMIN + PERM.SEND_MESSAGES}`, { permissions: PERM.SEND_MESSAGES }],
    ['a locked guild', `client_id=${APP}&guild_id=910000000000000001&disable_guild_select=true`, { guildId: '910000000000000001', lockGuild: true }],
    ['a lock without a valid guild', `client_id=${APP}&guild_id=a%20b&disable_guild_select=true`, { guildId: null, lockGuild: false }],
    ['a query over 600 characters', `client_id=${APP}&x=${'a'.repeat(600)}`, null],
  ])('%s', (_name, query, expected) => {
    const read = link(query);
    if (expected === null) expect(read).toBeNull();
    else expect(read).toMatchObject(expected);
  });

  it('takes a trailing slash, not another path or an unknown origin', () => {
    expect(link(`client_id=${APP}`, '/oauth2/authorize/')).not.toBeNull();
    expect(link(`client_id=${APP}`, '/oauth2/other')).toBeNull();
    expect(readBotLink(`https://elsewhere.example/oauth2/authorize?client_id=${APP}`, [ORIGIN])).toBeNull();
  });

  it('builds what it reads, without ADMIN', () => {
    const built = botLink(APP, PERM.ADMIN + PERM.VIEW_CHANNEL, '910000000000000001');
    expect(readBotLink(built, [new URL(built).origin])).toEqual({ applicationId: APP, permissions: PERM.VIEW_CHANNEL, guildId: '910000000000000001', lockGuild: true });
  });
});

describe('the pending link across a sign-in', () => {
  const kept: BotLink = { applicationId: APP, permissions: PERM.SEND_MESSAGES, guildId: null, lockGuild: false };
  const now = 1_800_000_000_000;
  it.each([
    [59, true],
    [61, false],
    [-1, false],
  ])('kept %i minutes before, it opens: %s', (minutes, opens) => {
    const storage = memoryStorage();
    keepPendingLink(kept, storage, now - minutes * 60_000);
    expect(takePendingLink(storage, now, [ORIGIN])).toEqual(opens ? kept : null);
    expect(storage.length).toBe(0);
  });

  it('a broken value is dropped', () => {
    const storage = memoryStorage();
    storage.setItem('quorin.botAdd', '{"applicationId":7');
    expect(takePendingLink(storage, now, [ORIGIN])).toBeNull();
    expect(storage.length).toBe(0);
  });
});
