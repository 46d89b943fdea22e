// @vitest-environment jsdom
// A server changing hands: the former owner's rank, menu and rights follow at once, the service's
// count of them is read again, and a new owner who is the user gains everything.
import { describe, expect, it, vi } from 'vitest';
import { ALL_PERMISSIONS, DEFAULT_PERMISSIONS } from '../../shared/permissionBits';
import { РАЗДЕЛЫ_НАСТРОЕК_СЕРВЕРА, можноВРаздел, type SettingsSection } from '../../shared/settingsSections';
import type { GuildDetail } from '../../shared/wire/guilds';
import type { Member } from '../../shared/wire/people';
import * as store from '../../store';
import { holdAnswers, ME, rest, setupRestStub } from '../../store/core/restStubForTests';
import { app, setApp } from '../../store/core/useApp';
import { onEvent } from '../../store/session/frames';
import { moderationItems } from './moderationMenu';
import { ownPermissions, ownRank, rankOf } from '../../shared/rank';

setupRestStub();

const HEIR = '76561198000000002';
const PLAIN = '76561198000000004';
const member = (steamId64: string, role: Member['role']): Member => ({ steamId64, name: steamId64.slice(-1), avatar: null, nickname: null, role });
const own = (owner: boolean, permissions: number, topRole = 0) => ({ permissions, topRole, owner, roleIds: [] });
const club = (ownerId: string, me: GuildDetail['me']): GuildDetail => ({
  id: 'g1',
  name: 'Клуб',
  icon: null,
  ownerId,
  categories: [],
  channels: [],
  roles: [],
  members: [member(ME, ownerId === ME ? 'owner' : 'member'), member(HEIR, ownerId === HEIR ? 'owner' : 'admin'), member(PLAIN, 'member')],
  me,
});

const open = () => app().guild as GuildDetail;
const pages = () => (Object.keys(РАЗДЕЛЫ_НАСТРОЕК_СЕРВЕРА) as SettingsSection[]).filter((section) => можноВРаздел(ownPermissions(open(), ME), section)).length;
const menuOn = (id: string) =>
  moderationItems({ guild: open(), me: ME, target: open().members.find((item) => item.steamId64 === id)!, name: 'Имя', now: Date.now(), timeouts: {}, voiceStates: {}, restriction: undefined }).map((item) => item.label);

function seat(guild: GuildDetail, answered: GuildDetail['me']): () => void {
  setApp({ guild: guild as never, guilds: [{ id: 'g1', name: 'Клуб', icon: null, ownerId: guild.ownerId }] as never, currentGuildId: 'g1' });
  rest.answer = (url) => (url === '/api/guilds/g1' ? { status: 200, body: { ...guild, me: answered } } : { status: 200, body: { ok: true } });
  return holdAnswers((url) => url === '/api/guilds/g1');
}

describe('ownership moving away from the user', () => {
  it.each([
    ['a frame names another owner', () => onEvent({ t: 'guild:update', d: { guildId: 'g1', ownerId: HEIR } })],
    ['the user hands the server over', () => void store.transferGuild('g1', HEIR)],
  ])('%s: the owner mark, rank and menu go at once, then the service’s count of rights', async (_, move) => {
    const release = seat(club(ME, own(true, ALL_PERMISSIONS)), own(false, DEFAULT_PERMISSIONS));
    expect(pages()).toBe(16);
    move();
    await vi.waitFor(() => expect(open().ownerId).toBe(HEIR));
    expect(open().me?.owner).toBe(false);
    expect(ownRank(open(), ME)).toEqual({ owner: false, topRole: 1_000_000 });
    expect(rankOf(open(), open().members[0])).toEqual({ owner: false, topRole: 1_000_000 });
    expect(rankOf(open(), open().members[1]).owner).toBe(true);
    expect(menuOn(HEIR)).toEqual([]);
    expect(menuOn(PLAIN)).not.toContain('Передать сервер');
    expect(app().guilds[0].ownerId).toBe(HEIR);
    release();
    await vi.waitFor(() => expect(open().me).toEqual(own(false, DEFAULT_PERMISSIONS)));
    expect(pages()).toBe(0);
    expect(rest.fetches.filter((call) => call.url === '/api/guilds/g1')).toHaveLength(1);
  });

  it('a refused hand-over changes nothing', async () => {
    seat(club(ME, own(true, ALL_PERMISSIONS)), own(false, DEFAULT_PERMISSIONS));
    rest.answer = () => ({ status: 403, body: { error: 'not-owner' } });
    await store.transferGuild('g1', HEIR);
    expect(open().ownerId).toBe(ME);
    expect(open().me?.owner).toBe(true);
  });
});

describe('ownership coming to the user', () => {
  it('gives every right and the owner’s rank at once, and reads the service’s count', async () => {
    const release = seat(club(HEIR, own(false, DEFAULT_PERMISSIONS)), own(true, ALL_PERMISSIONS));
    expect(pages()).toBe(0);
    onEvent({ t: 'guild:update', d: { guildId: 'g1', ownerId: ME } });
    expect(open().me).toMatchObject({ owner: true, permissions: ALL_PERMISSIONS });
    expect(ownRank(open(), ME).owner).toBe(true);
    expect(open().members.map((item) => item.role)).toEqual(['owner', 'admin', 'member']);
    expect(menuOn(HEIR)).toContain('Передать сервер');
    expect(pages()).toBe(16);
    release();
    await vi.waitFor(() => expect(rest.fetches.map((call) => call.url)).toEqual(['/api/guilds/g1']));
  });

  it('a frame repeating the owner reads nothing again', () => {
    seat(club(ME, own(true, ALL_PERMISSIONS)), own(true, ALL_PERMISSIONS));
    onEvent({ t: 'guild:update', d: { guildId: 'g1', ownerId: ME, name: 'Клуб 2' } });
    expect(open().name).toBe('Клуб 2');
    expect(rest.fetches).toEqual([]);
  });
});
