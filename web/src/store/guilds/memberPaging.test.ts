// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { loadMoreMembers, resolveMembers, resetMemberPaging } from './memberPaging';
import { ME, rest, setupRestStub } from '../core/restStubForTests';
import { app, setApp } from '../core/useApp';

setupRestStub();
beforeEach(() => resetMemberPaging());

const person = (n: number) => ({ steamId64: `7656119800000${String(n).padStart(4, '0')}`, name: `Человек ${n}` });
const open = (memberCount = 3) =>
  setApp({
    view: 'guild',
    currentGuildId: 'g1',
    guild: { id: 'g1', name: 'С', icon: null, ownerId: ME, categories: [], channels: [], members: [{ ...person(1), avatar: null, nickname: null }], memberCount } as never,
  });
const ids = () => app().guild?.members.map((member) => member.steamId64);

describe('member pages', () => {
  it('pages by cursor until the service says there is no more', async () => {
    open();
    rest.answer = () => ({ status: 200, body: { members: [person(2)], next: person(2).steamId64 } });
    await loadMoreMembers('g1');
    rest.answer = () => ({ status: 200, body: { members: [person(3)], next: null } });
    await loadMoreMembers('g1');
    await loadMoreMembers('g1');
    expect(rest.fetches.map((call) => call.url)).toEqual(['/api/guilds/g1/members', `/api/guilds/g1/members?after=${person(2).steamId64}`]);
    expect(ids()).toEqual([person(1), person(2), person(3)].map((item) => item.steamId64));
    expect(app()).toMatchObject({ membersDone: true, membersOffset: 2, membersLoading: false, membersCursor: person(3).steamId64 });
  });

  it('asks nothing for another guild or when every member is listed', async () => {
    open(1);
    await loadMoreMembers('g1');
    await loadMoreMembers('g2');
    expect(rest.fetches).toEqual([]);
  });

  it('a failure marks the list and pauses paging for a while', async () => {
    open();
    rest.answer = () => ({ status: 500, body: {} });
    await loadMoreMembers('g1');
    expect(app()).toMatchObject({ membersFailed: true, membersLoading: false });
    await loadMoreMembers('g1');
    expect(rest.fetches).toHaveLength(1);
    vi.advanceTimersByTime(10_000);
    rest.answer = () => ({ status: 200, body: { members: [person(2)], next: null } });
    await loadMoreMembers('g1');
    expect(app()).toMatchObject({ membersFailed: false, membersDone: true });
  });
});

describe('resolving members', () => {
  it('asks for unknown people in batches, once each', async () => {
    open(500);
    const wanted = [person(1).steamId64, ...Array.from({ length: 150 }, (_, n) => person(n + 2).steamId64), 'x'.repeat(129)];
    rest.answer = (url) => ({ status: 200, body: { members: decodeURIComponent(url.split('ids=')[1]).split(',').map((id) => ({ steamId64: id, name: id })) } });
    resolveMembers('g1', wanted);
    await vi.waitFor(() => expect(ids()).toHaveLength(151));
    resolveMembers('g1', wanted);
    expect(rest.fetches.map((call) => decodeURIComponent(call.url.split('ids=')[1]).split(',').length)).toEqual([100, 50]);
  });

  it('a failed batch is forgotten and asked again after the pause', async () => {
    open(500);
    rest.answer = () => ({ status: 503, body: {} });
    resolveMembers('g1', [person(2).steamId64]);
    await vi.waitFor(() => expect(rest.fetches).toHaveLength(1));
    await Promise.resolve();
    resolveMembers('g1', [person(2).steamId64]);
    expect(rest.fetches).toHaveLength(1);
    vi.advanceTimersByTime(10_000);
    rest.answer = () => ({ status: 200, body: { members: [person(2)] } });
    resolveMembers('g1', [person(2).steamId64]);
    await vi.waitFor(() => expect(ids()).toContain(person(2).steamId64));
  });
});
