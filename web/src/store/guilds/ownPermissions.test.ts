// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { installFrameHandlers, onEvent } from '../session/frames';
import { ME, rest, setupRestStub } from '../core/restStubForTests';
import { app, setApp } from '../core/useApp';

installFrameHandlers();

setupRestStub();

const me = (permissions: number) => ({ permissions, topRole: 1, owner: false, roleIds: [] });
const guild = { id: 'g1', name: 'С', icon: null, ownerId: 'u0', categories: [], channels: [], members: [{ steamId64: ME, name: 'Алиса', avatar: null, nickname: null }], me: me(0) };

describe('own permissions after a role change', () => {
  it('reads again while changes arrive during the read, then takes the last answer', async () => {
    setApp({ guild: guild as never, currentGuildId: 'g1' });
    let answers = 0;
    const gates: (() => void)[] = [];
    vi.stubGlobal(
      'fetch',
      vi.fn(async (url: string) => {
        rest.fetches.push({ url, method: 'GET', body: undefined });
        answers += 1;
        const permissions = answers * 8;
        await new Promise<void>((resolve) => gates.push(resolve));
        return new Response(JSON.stringify({ ...guild, me: me(permissions) }), { status: 200 });
      }),
    );
    onEvent({ t: 'member:update', d: { guildId: 'g1', userId: ME, role: 'admin' } });
    await vi.waitFor(() => expect(gates).toHaveLength(1));
    onEvent({ t: 'member:update', d: { guildId: 'g1', userId: ME, role: 'member' } });
    gates[0]();
    await vi.waitFor(() => expect(gates).toHaveLength(2));
    expect(app().guild?.me?.permissions).toBe(0);
    gates[1]();
    await vi.waitFor(() => expect(app().guild?.me?.permissions).toBe(16));
    expect(rest.fetches.map((call) => call.url)).toEqual(['/api/guilds/g1', '/api/guilds/g1']);
  });

  it('changes of other people or of nicknames read nothing, nor roles of a guild not open', () => {
    setApp({ guild: guild as never, currentGuildId: 'g1' });
    onEvent({ t: 'member:update', d: { guildId: 'g1', userId: 'u5', role: 'admin' } });
    onEvent({ t: 'member:update', d: { guildId: 'g1', userId: ME, nickname: 'Ал' } });
    onEvent({ t: 'roles:update', d: { guildId: 'g2', roles: [] } });
    expect(rest.fetches).toEqual([]);
  });

  it('new roles of the open guild are taken and the own rights read again', async () => {
    setApp({ guild: guild as never, currentGuildId: 'g1' });
    const role = { id: 'r1', guildId: 'g1', name: 'Модератор', color: null, position: 1, permissions: 16 };
    rest.answer = () => ({ status: 200, body: { ...guild, me: me(16) } });
    onEvent({ t: 'roles:update', d: { guildId: 'g1', roles: [role] } });
    expect(app().guild?.roles).toEqual([role]);
    await vi.waitFor(() => expect(app().guild?.me?.permissions).toBe(16));
  });

  it('new roles of the user reach the member list and the mention set, and the own rights are read again; of others only the list', async () => {
    const members = [...guild.members, { steamId64: 'u5', name: 'Борис', avatar: null, nickname: null, roleIds: ['r1'] }];
    setApp({ guild: { ...guild, members } as never, currentGuildId: 'g1', myRoleIds: new Set(['r-old', 'r-elsewhere']), myRolesByGuild: { g1: ['r-old'], g2: ['r-elsewhere'] } });
    rest.answer = () => ({ status: 200, body: { ...guild, me: { ...me(8), roleIds: ['r2'] } } });
    onEvent({ t: 'member:roles', d: { guildId: 'g1', changes: [{ userId: 'u5', roleIds: [] }] } });
    expect(app().guild?.members.map((member) => member.roleIds)).toEqual([undefined, []]);
    expect(rest.fetches).toEqual([]);
    onEvent({ t: 'member:roles', d: { guildId: 'g1', changes: [{ userId: ME, roleIds: ['r2'] }] } });
    expect(app().guild?.members[0].roleIds).toEqual(['r2']);
    expect([...app().myRoleIds].sort()).toEqual(['r-elsewhere', 'r2']);
    expect(app().myRolesByGuild).toEqual({ g1: ['r2'], g2: ['r-elsewhere'] });
    await vi.waitFor(() => expect(app().guild?.me).toEqual({ ...me(8), roleIds: ['r2'] }));
  });
});
