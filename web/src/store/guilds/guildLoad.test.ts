// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { installFrameHandlers, onEvent } from '../session/frames';
import { selectGuild } from './guildLoad';
import { запомнитьКанал } from './lastChannel';
import { flushLocalWrites } from '../core/localWrites';
import { navigationGuard } from '../view/navigationGuard';
import { ME, rest, setupRestStub, holdAnswers } from '../core/restStubForTests';
import { app, setApp } from '../core/useApp';
import { stubVoice } from '../core/mediaStubForTests';

installFrameHandlers();

setupRestStub();

const U2 = '76561198000000002';
const U3 = '76561198000000003';
const channel = (id: string, extra: Record<string, unknown> = {}) => ({ id, guildId: 'g1', type: 'text', name: id, position: 0, topic: `тема ${id}`, ...extra });
const detail = (id = 'g1', extra: Record<string, unknown> = {}) => ({
  id,
  name: `Сервер ${id}`,
  icon: null,
  ownerId: U2,
  categories: [],
  channels: [channel('c1'), channel('c2', { private: true }), channel('c3'), channel('v1', { type: 'voice', name: 'Голос' })],
  // Slim records: avatar and nickname travel only when set.
  members: [{ steamId64: ME, name: 'Алиса' }, { steamId64: U2, name: 'Борис', online: true }, { steamId64: U3, name: 'Вера', online: true }],
  memberCount: 3,
  channelPerms: { c1: 1024, c2: 1024, c3: 1024 },
  ...extra,
});

const hold = (path: string) => holdAnswers((url) => url === path);

const guildCalls = () => rest.fetches.filter((call) => /^\/api\/guilds\/[^/]+$/.test(call.url)).map((call) => call.url);

describe('opening a guild', () => {
  it.each([
    { status: 403, previous: true, view: 'guild', text: 'Вас больше нет на этом сервере.' },
    { status: 403, previous: false, view: 'home', text: 'Вас больше нет на этом сервере.' },
    { status: 404, previous: false, view: 'home', text: 'Этого сервера больше нет — обновите страницу.' },
    { status: 500, previous: true, view: 'guild', text: 'Сервер ответил отказом (500).' },
  ])('a refusal ($status, previous guild: $previous) restores where the user was', async ({ status, previous, view, text }) => {
    if (previous) setApp({ guild: detail('g0') as never, currentGuildId: 'g0', currentChannelId: 'c1', view: 'guild' });
    rest.answer = () => ({ status, body: { error: 'refused' } });
    await selectGuild('g1');
    expect(app()).toMatchObject({ currentGuildId: previous ? 'g0' : null, currentChannelId: previous ? 'c1' : null, view, guildLoading: null });
    expect(app().toasts.at(-1)).toMatchObject({ authorName: 'Сервер не открылся', preview: text });
  });

  it('frames that arrive during the load win over the older answer', async () => {
    setApp({ lastRead: { c3: '2026-01-01T00:00:00.000Z' } });
    rest.answer = (url) =>
      url === '/api/guilds/g1'
        ? {
            status: 200,
            body: detail('g1', {
              channelReads: { c1: '2026-02-01T00:00:00.000Z', c3: '2026-02-01T00:00:00.000Z' },
              непрочитано: { c3: 4 },
              voiceStates: { v1: [{ id: U2, name: 'Борис', muted: 1 }] },
              voiceAges: { v1: 60_000 },
              timeouts: { [U3]: '2099-01-01T00:00:00.000Z', [U2]: '2000-01-01T00:00:00.000Z' },
            }),
          }
        : { status: 200, body: [] };
    const release = hold('/api/guilds/g1');
    const loading = selectGuild('g1');
    expect(app()).toMatchObject({ currentGuildId: 'g1', view: 'guild', guildLoading: 'g1', membersDone: false });
    onEvent({ t: 'channel:perms', d: { guildId: 'g1', items: [{ channelId: 'c2', permissions: 0 }] } });
    onEvent({ t: 'presence', d: { userId: U2, online: false } });
    release();
    await loading;
    const guild = app().guild!;
    expect(guild.channelPerms).toMatchObject({ c1: 1024, c2: 0 });
    expect(guild.channels.find((item) => item.id === 'c2')?.topic).toBeNull();
    expect(guild.members.find((member) => member.steamId64 === ME)).toMatchObject({ avatar: null, nickname: null });
    expect(app().presence).toMatchObject({ [U2]: false, [U3]: true });
    expect(app().currentChannelId).toBe('c1');
    // The opened channel is read; c3 takes the service's count.
    expect(app().unread).toMatchObject({ c1: 0, c3: 4 });
    expect(app().voiceStates.v1).toEqual([expect.objectContaining({ id: U2, muted: false, sharing: false })]);
    expect(app().voiceStarts.v1).toBe(Date.now() - 60_000);
    expect(app()).toMatchObject({ channelGuild: { c1: 'g1', v1: 'g1' }, voiceNames: { v1: 'Голос' }, timeouts: { [U3]: '2099-01-01T00:00:00.000Z' } });
    expect(rest.fetches.some((call) => call.url === '/api/guilds/g1/emoji')).toBe(true);
  });

  it.each([
    { joined: 'during the read', kept: [U2, ME] },
    { joined: 'before the read', kept: [U2] },
  ])('a read answered after a call went live $joined keeps only the people the read could know of', async ({ joined, kept }) => {
    const voice = stubVoice();
    const connect = () => {
      voice.call = { ...voice.call, channelId: 'v1', connected: true, kind: 'channel' };
      onEvent({ t: 'voice:state', d: { channelId: 'v1', users: [{ id: U2, name: 'Борис' }, { id: ME, name: 'Алиса' }] } });
    };
    if (joined === 'before the read') connect();
    rest.answer = (url) => ({ status: 200, body: url === '/api/guilds/g1' ? detail('g1', { voiceStates: { v1: [{ id: U2, name: 'Борис' }] } }) : [] });
    const release = hold('/api/guilds/g1');
    const loading = selectGuild('g1');
    if (joined === 'during the read') connect();
    release();
    await loading;
    expect(app().voiceStates.v1?.map((user) => user.id)).toEqual(kept);
  });

  it('too many permission changes during the load give up with a toast', async () => {
    rest.answer = () => ({ status: 200, body: detail() });
    const release = hold('/api/guilds/g1');
    const loading = selectGuild('g1');
    onEvent({ t: 'channel:perms', d: { guildId: 'g1', items: Array.from({ length: 1001 }, (_, n) => ({ channelId: `x${n}`, permissions: 0 })) } });
    release();
    await loading;
    expect(app()).toMatchObject({ guild: null, currentGuildId: null, view: 'home', guildLoading: null });
    expect(app().toasts.at(-1)).toMatchObject({ id: 'guild-live-read-g1', authorName: 'Сервер не обновлён', preview: 'Не удалось обновить сервер. Откройте его ещё раз.' });
  });

  it('a repeated call shares the running load and only moves the view', async () => {
    rest.answer = () => ({ status: 200, body: detail() });
    const release = hold('/api/guilds/g1');
    const first = selectGuild('g1');
    expect(selectGuild('g1', false, false, 'boosts')).toBe(first);
    expect(app().view).toBe('boosts');
    release();
    await first;
    expect(guildCalls()).toEqual(['/api/guilds/g1']);
    expect(app()).toMatchObject({ view: 'boosts', currentChannelId: null });
  });

  it('a late answer of a guild the user left for another is dropped', async () => {
    rest.answer = (url) => ({ status: 200, body: url === '/api/guilds/g2' ? detail('g2') : detail('g1') });
    const release = hold('/api/guilds/g1');
    const late = selectGuild('g1');
    await selectGuild('g2');
    release();
    await late;
    expect(app()).toMatchObject({ currentGuildId: 'g2', guildLoading: null });
    expect(app().guild?.id).toBe('g2');
  });

  it('a load that ends after the user went elsewhere keeps the view where they are', async () => {
    rest.answer = () => ({ status: 200, body: detail() });
    const release = hold('/api/guilds/g1');
    const loading = selectGuild('g1');
    navigationGuard.mark('dm');
    setApp({ view: 'dm', currentDmId: 'd1' });
    release();
    await loading;
    expect(app()).toMatchObject({ view: 'dm', guild: expect.objectContaining({ id: 'g1' }), currentChannelId: null });
  });

  it('a refusal that ends after the user opened a DM leaves the DM where it is', async () => {
    setApp({ guild: detail('g0') as never, currentGuildId: 'g0', currentChannelId: 'c1', view: 'guild' });
    rest.answer = () => ({ status: 500, body: { error: 'refused' } });
    const release = hold('/api/guilds/g1');
    const loading = selectGuild('g1');
    navigationGuard.mark('dm');
    setApp({ view: 'dm', currentDmId: 'd1', currentChannelId: 'd1' });
    release();
    await loading;
    expect(app()).toMatchObject({ view: 'dm', currentDmId: 'd1', currentChannelId: 'd1', currentGuildId: 'g0', guildLoading: null });
  });

  it.each([
    { remembered: 'c3', perms: {}, opened: 'c3' },
    { remembered: 'c3', perms: { c3: 0 }, opened: 'c1' },
  ])('opens the remembered channel while readable ($remembered → $opened)', async ({ remembered, perms, opened }) => {
    запомнитьКанал('g1', remembered);
    flushLocalWrites();
    rest.answer = (url) => (url === '/api/guilds/g1' ? { status: 200, body: detail('g1', { channelPerms: { c1: 1024, c2: 1024, c3: 1024, ...perms } }) } : { status: 200, body: [] });
    await selectGuild('g1');
    expect(app().currentChannelId).toBe(opened);
  });

  it('takes the newer boost projection and puts role styles in force for it', async () => {
    setApp({ guilds: [{ id: 'g1', name: 'Сервер g1', icon: null, ownerId: U2, level: 'буст 2', boosts: 9, boostRevision: '12' }] });
    const role = { id: 'r1', guildId: 'g1', name: 'Блеск', color: '#ffffff', position: 1, permissions: 0, style: 'одноцветный', styleSaved: 'голограмма' };
    rest.answer = (url) =>
      url === '/api/guilds/g1' ? { status: 200, body: detail('g1', { level: 'без буста', boosts: 0, boostRevision: '9', roles: [role] }) } : { status: 200, body: [] };
    await selectGuild('g1');
    expect(app().guild).toMatchObject({ level: 'буст 2', boosts: 9, boostRevision: '12' });
    expect(app().guild?.roles?.[0].style).toBe('голограмма');
    expect(app().guild?.roles?.[0].styleSaved).toBeUndefined();
  });
});
