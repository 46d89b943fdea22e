// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { Feed } from '../chat/messageFeed';
import { flushLocalWrites } from '../core/localWrites';
import { armSlowmode, setDraft, setStaged, sortDmsPinnedFirst } from '../chat/drafts';
import { clearJump, goGuild, goHome, openBoosts, requestJump } from '../navigation/navigation';
import { navigationGuard } from './navigationGuard';
import { closeNotice, openToast, seedNotices } from '../navigation/notices';
import { closeProfileOpening, openProfile, openSettings } from './panels';
import { правилаПриняты } from '../chat';
import { whenNavigating } from './popovers';
import { rest, setupRestStub } from '../core/restStubForTests';
import { showToast } from './toasts';
import type { Message, Toast } from '../core/types';
import { app, setApp, useApp } from '../core/useApp';
import { keepSavedPlaces, rememberedView } from '../core/viewMemory';
import type { GuildDetail } from '../../shared/wire/guilds';

setupRestStub();

const guild = (id: string, channels: { id: string; type: 'text' | 'voice' }[]) =>
  ({ id, name: id, ownerId: 'x', channels: channels.map((c, position) => ({ ...c, name: c.id, position, categoryId: null })), categories: [], roles: [], members: [] }) as unknown as GuildDetail;

describe('drafts and staged attachments', () => {
  it('keeps the 50 most recent drafts, drops empty ones and saves them', () => {
    for (let n = 1; n <= 51; n += 1) setDraft(`c${n}`, `текст ${n}`);
    expect(Object.keys(app().drafts)).toHaveLength(50);
    expect(app().drafts.c1).toBeUndefined();
    expect(app().drafts.c51).toBe('текст 51');
    setDraft('c2', (previous) => `${previous}!`);
    setDraft('c51', '');
    expect('c51' in app().drafts).toBe(false);
    expect(Object.keys(app().drafts).at(-1)).toBe('c2');
    flushLocalWrites();
    expect(JSON.parse(localStorage.getItem('quoval_drafts') ?? '{}')).toEqual(app().drafts);
  });

  it('an unchanged draft changes nothing', () => {
    setDraft('c1', 'a');
    const before = app().drafts;
    setDraft('c1', 'a');
    expect(app().drafts).toBe(before);
  });

  it('gives staged attachments unique ids and drops a channel with an empty list', () => {
    setStaged('c1', [{ clientAttachmentId: 'a' }, { clientAttachmentId: 'a' }, {}]);
    const ids = app().staged.c1.map((item) => item.clientAttachmentId);
    expect(ids[0]).toBe('a');
    expect(new Set(ids).size).toBe(3);
    setStaged('c1', []);
    expect('c1' in app().staged).toBe(false);
    for (let n = 0; n < 51; n += 1) setStaged(`s${n}`, [{ clientAttachmentId: `x${n}` }]);
    expect(Object.keys(app().staged)).toHaveLength(50);
    expect(app().staged.s0).toBeUndefined();
  });

  it('slow mode only extends the wait', () => {
    armSlowmode('c1', 30);
    const long = app().slowUntil.c1;
    armSlowmode('c1', 5);
    expect(app().slowUntil.c1).toBe(long);
  });

  it('pinned conversations come first in pin order', () => {
    const dms = [{ id: 'a' }, { id: 'b' }, { id: 'c' }, { id: 'd' }];
    expect(sortDmsPinnedFirst(dms, ['c', 'b']).map((dm) => dm.id)).toEqual(['c', 'b', 'a', 'd']);
  });
});

describe('toasts and notices', () => {
  const toast: Toast = { id: 't', authorName: 'Аня', preview: 'привет', target: { kind: 'dm', dmId: 'd1' } };

  it('a toast raised five times is one toast with five repeats', () => {
    for (let n = 0; n < 5; n += 1) showToast({ ...toast, id: `t${n}` });
    expect(app().toasts).toHaveLength(1);
    expect(app().toasts[0]).toMatchObject({ id: 't0', повторов: 5 });
  });

  it('four toasts are kept: a fifth pushes out the oldest, and a repeat moves its toast last', () => {
    for (const line of ['1', '2', '3', '4', '5']) showToast({ ...toast, id: `t${line}`, preview: line });
    expect(app().toasts.map((item) => item.preview)).toEqual(['2', '3', '4', '5']);
    showToast({ ...toast, id: 'again', preview: '3' });
    expect(app().toasts.map((item) => [item.id, item.повторов])).toEqual([['t2', 1], ['t4', 1], ['t5', 1], ['t3', 2]]);
  });

  it.each([
    { name: 'a DM', target: { kind: 'dm', dmId: 'd1' } as const, check: () => expect(app()).toMatchObject({ view: 'dm', currentDmId: 'd1' }) },
    {
      name: 'a text channel of the loaded guild',
      target: { kind: 'guild', guildId: 'g1', channelId: 't2' } as const,
      check: () => expect(app()).toMatchObject({ view: 'guild', currentChannelId: 't2' }),
    },
    {
      name: 'a voice room of the loaded guild',
      target: { kind: 'guild', guildId: 'g1', channelId: 'v1' } as const,
      check: () => expect(app()).toMatchObject({ view: 'guild', чатГолосового: 'v1', voiceChatShownNonce: 1 }),
    },
  ])('opening a toast of $name removes it, closes popovers and goes there', async ({ target, check }) => {
    setApp({ guild: guild('g1', [{ id: 't1', type: 'text' }, { id: 't2', type: 'text' }, { id: 'v1', type: 'voice' }]), currentGuildId: 'g1', currentChannelId: 't1', view: 'home' });
    const closed = vi.fn();
    const stop = whenNavigating(closed);
    showToast({ ...toast, target });
    await openToast(app().toasts[0]);
    stop();
    expect(app().toasts).toEqual([]);
    expect(closed).toHaveBeenCalled();
    check();
  });

  it('a toast of another guild opens only while the user still wants that guild', async () => {
    const channel = (id: string, position: number) => ({ id, guildId: 'g9', name: id, type: 'text', position, topic: null });
    const detail = { id: 'g9', name: 'Сервер', icon: null, ownerId: 'x', categories: [], members: [], channels: [channel('c8', 0), channel('c9', 1)] };
    rest.answer = (url) => (url === '/api/guilds/g9' ? { status: 200, body: detail } : { status: 200, body: [] });
    const opening = openToast({ ...toast, target: { kind: 'guild', guildId: 'g9', channelId: 'c9' } });
    goHome();
    await opening;
    await vi.runAllTimersAsync();
    expect(app().view).toBe('home');
    expect(app().currentChannelId).not.toBe('c9');
  });

  it('a toast of another guild opens its own channel without loading the first one on the way', async () => {
    const channel = (id: string, position: number) => ({ id, guildId: 'g9', name: id, type: 'text', position, topic: null });
    const detail = { id: 'g9', name: 'Сервер', icon: null, ownerId: 'x', categories: [], members: [], channels: [channel('c8', 0), channel('c9', 1)] };
    rest.answer = (url) => (url === '/api/guilds/g9' ? { status: 200, body: detail } : { status: 200, body: [] });
    await openToast({ ...toast, target: { kind: 'guild', guildId: 'g9', channelId: 'c9' } });
    await vi.runAllTimersAsync();
    expect(app().currentChannelId).toBe('c9');
    expect(rest.fetches.some((call) => call.url.includes('/channels/c8/'))).toBe(false);
  });

  it('closing a notice removes it and reports it read', async () => {
    seedNotices([{ id: 'n1', title: 'а' }, { id: 'n2' }, { title: 'без id' }]);
    expect(app().notices.map((notice) => notice.id)).toEqual(['n1', 'n2']);
    closeNotice('n1');
    await vi.runAllTimersAsync();
    expect(app().notices.map((notice) => notice.id)).toEqual(['n2']);
    expect(rest.fetches.map((call) => `${call.method} ${call.url}`)).toEqual(['POST /api/notices/n1/read']);
  });
});

describe('openings', () => {
  it.each([
    { section: undefined, state: { settingsSection: 'account', settingsList: true, settingsNonce: 1, profileEditorOpen: false } },
    { section: 'devices', state: { settingsSection: 'devices', settingsList: false, settingsNonce: 1, profileEditorOpen: false } },
    { section: 'profile', state: { settingsSection: null, settingsNonce: 0, profileEditorOpen: true, profileEditorNonce: 1 } },
    { section: 'frames', state: { settingsSection: null, profileEditorOpen: true } },
    { section: 'nameplate', state: { settingsSection: null, profileEditorOpen: true } },
  ])('settings opened at $section', ({ section, state }) => {
    openProfile({ steamId64: 'u1', name: 'Аня' });
    openSettings(section);
    expect(app()).toMatchObject(state);
    if (state.settingsSection) expect(app().profile).toBeNull();
  });

  it('a late close of an older profile opening leaves the newer card', () => {
    const first = openProfile({ steamId64: 'u1', name: 'Аня' });
    openProfile({ steamId64: 'u2', name: 'Боря' }, { x: 1, y: 2, w: 3, h: 4 }, 'друзья');
    closeProfileOpening(first);
    expect(app()).toMatchObject({ profile: { steamId64: 'u2' }, profileAnchor: { x: 1 }, profileTab: 'друзья', profileTabSeq: 2 });
  });

  it('accepting the rules clears only that final failure', () => {
    const rules = 'Сначала примите правила сервера — окно с ними уже открыто.';
    const row = (id: string, finalFail: string) => ({ id, channelId: 'c1', finalFail }) as unknown as Message;
    setApp({ messages: { c1: Feed.of([row('m1', rules), row('m2', 'другое')]) } });
    правилаПриняты();
    expect(app().messages.c1.map((message) => message.finalFail)).toEqual([undefined, 'другое']);
  });
});

describe('navigation', () => {
  it('a jump is cleared only by its own nonce', () => {
    requestJump('c1', 'm1');
    const first = app().jumpTo!.nonce;
    requestJump('c1', 'm2');
    clearJump(first);
    expect(app().jumpTo).toMatchObject({ messageId: 'm2' });
    clearJump(app().jumpTo!.nonce);
    expect(app().jumpTo).toBeNull();
  });

  it('back to the guild keeps a channel that still exists, else selects the first readable one', () => {
    setApp({ guild: guild('g1', [{ id: 'v1', type: 'voice' }, { id: 't1', type: 'text' }, { id: 't2', type: 'text' }]), currentChannelId: 't2', view: 'home' });
    goGuild();
    expect(app()).toMatchObject({ view: 'guild', currentGuildId: 'g1', currentChannelId: 't2' });
    setApp({ currentChannelId: 'gone', view: 'home' });
    goGuild();
    expect(app().currentChannelId).toBe('t1');
    expect(navigationGuard.wants('g1')).toBe(true);
  });

  it('boosts remember the guild and the view they were opened from; the DM rail hold ends on leaving', () => {
    setApp({ unread: { d1: 2 } });
    useApp.setState({ view: 'dm', currentDmId: 'd1', удержанаВРейке: 'd1' });
    openBoosts('g1');
    expect(app()).toMatchObject({ view: 'boosts', boostsNonce: 1, boostsOpening: { guildId: 'g1', from: 'dm' }, удержанаВРейке: null });
  });
});

describe('view memory', () => {
  it.each([
    { saved: { вид: 'guild', guildId: 'g1', channelId: 'c1' }, view: { view: 'guild', currentGuildId: 'g1', currentChannelId: 'c1' } },
    { saved: { вид: 'dm', dmId: 'd1' }, view: { view: 'dm', currentDmId: 'd1' } },
    { saved: { вид: 'guild', channelId: 'c1' }, view: {} },
    { saved: { вид: 'dm' }, view: {} },
    { saved: 'не json', view: {} },
  ])('memory $saved opens at $view', ({ saved, view }) => {
    sessionStorage.setItem('quoval_место', typeof saved === 'string' ? saved : JSON.stringify(saved));
    expect(rememberedView()).toEqual(view);
  });

  it('gives the store its first view after a reload', async () => {
    sessionStorage.setItem('quoval_место', JSON.stringify({ вид: 'guild', guildId: 'g1', channelId: 'c1' }));
    vi.resetModules();
    const fresh = await import('../core/useApp');
    expect(fresh.app()).toMatchObject({ view: 'guild', currentGuildId: 'g1', currentChannelId: 'c1' });
  });

  it('is rewritten when the place changes, and the channel map is saved', () => {
    const stop = keepSavedPlaces(useApp);
    setApp({ view: 'guild', currentGuildId: 'g1', currentChannelId: 'c2' });
    expect(JSON.parse(sessionStorage.getItem('quoval_место')!)).toEqual({ вид: 'guild', guildId: 'g1', channelId: 'c2' });
    setApp({ view: 'dm', currentDmId: 'd3' });
    expect(JSON.parse(sessionStorage.getItem('quoval_место')!)).toEqual({ вид: 'dm', dmId: 'd3' });
    setApp({ channelGuild: { c2: 'g1' } });
    flushLocalWrites();
    expect(JSON.parse(localStorage.getItem('quoval_channel_guild')!)).toEqual({ c2: 'g1' });
    stop();
  });
});
