import { describe, expect, it } from 'vitest';
import { permMask, PERM } from '../../../shared/permissionBits';
import type { ConsentCard, ConsentGuild } from '../../../shared/wire/bots';
import { allEligible, attemptConfirmed, grantBody, initialGrant, MESSAGE_EVENTS, requestedMask, roleWithinRank, withMask, type Grant } from './consentRules';

const card = (extra: Partial<ConsentCard['application']> = {}): ConsentCard => ({
  application: { id: 'a', name: 'Бот', description: '', icon: null, botAvatar: null, serviceId: 'b'.padEnd(25, '0'), installCount: 0, ownerName: null, official: false, public: true, messageContent: true, defaultPermissions: 0, available: true, mine: false, ...extra },
  guilds: [],
});
const MANAGER = permMask('VIEW_CHANNEL', 'SEND_MESSAGES', 'READ_HISTORY', 'CONNECT', 'MANAGE_ROLES', 'MANAGE_GUILD');
const channel = (index: number, type = 'text', permissions = MANAGER) => ({ id: `c${index}`, name: `канал-${index}`, type, categoryId: null, permissions });
const guild = (channels: ConsentGuild['channels'], installation: ConsentGuild['installation'] = null): ConsentGuild => ({ permissions: MANAGER, channels, installation });

describe('the mask the dialog asks for', () => {
  it('never holds ADMIN and always VIEW_CHANNEL', () => {
    expect(requestedMask(PERM.ADMIN + PERM.SEND_MESSAGES, card())).toBe(PERM.SEND_MESSAGES + PERM.VIEW_CHANNEL);
    expect(requestedMask(null, card({ defaultPermissions: PERM.READ_HISTORY }))).toBe(PERM.READ_HISTORY + PERM.VIEW_CHANNEL);
  });

  it('VIEW_CHANNEL cannot be unticked nor ADMIN ticked', () => {
    const base = guild([channel(1)]);
    const grant = initialGrant(base, card(), requestedMask(PERM.SEND_MESSAGES, card()));
    expect(withMask(grant, base, PERM.ADMIN + PERM.SEND_MESSAGES).permissions).toBe(PERM.SEND_MESSAGES + PERM.VIEW_CHANNEL);
  });
});

describe('channels and events', () => {
  it('of 101 eligible channels 100 are selected', () => {
    const many = guild(Array.from({ length: 101 }, (_, index) => channel(index)));
    const grant = initialGrant(many, card(), requestedMask(PERM.SEND_MESSAGES, card()));
    expect(grant.channelIds).toHaveLength(100);
    expect(allEligible({ ...grant, channelIds: [] }, many).channelIds).toEqual(grant.channelIds);
  });

  it('a channel where the manager lacks a granted bit is not eligible', () => {
    const mixed = guild([channel(1), channel(2, 'text', permMask('VIEW_CHANNEL')), channel(3, 'category')]);
    expect(initialGrant(mixed, card(), requestedMask(PERM.SEND_MESSAGES, card())).channelIds).toEqual(['c1']);
  });

  it('unticking READ_HISTORY turns reading off and drops the message events from the grant', () => {
    const base = guild([channel(1)]);
    const grant = initialGrant(base, card(), requestedMask(permMask('READ_HISTORY', 'SEND_MESSAGES'), card()));
    expect(grant.readMessages).toBe(true);
    expect(grant.events).toEqual(['interaction.created', ...MESSAGE_EVENTS]);
    const narrowed = withMask(grant, base, permMask('VIEW_CHANNEL', 'SEND_MESSAGES'));
    expect([narrowed.readMessages, grantBody(narrowed, base).events]).toEqual([false, ['interaction.created']]);
  });

  it('listening to voice is sent only with a voice channel chosen', () => {
    const base = guild([channel(1), channel(2, 'voice')]);
    const grant: Grant = { ...initialGrant(base, card(), requestedMask(PERM.CONNECT, card())), listenVoice: true };
    expect(grantBody({ ...grant, channelIds: ['c1'] }, base).listenVoice).toBe(false);
    expect(grantBody({ ...grant, channelIds: ['c1', 'c2'] }, base).listenVoice).toBe(true);
  });
});

describe('confirming an uncertain save', () => {
  const grant: Grant = { permissions: PERM.VIEW_CHANNEL, readMessages: false, listenVoice: false, events: ['interaction.created'], channelIds: ['c1', 'c2'], roleIds: [], managedRoleIds: [] };
  const installed = (version: number, extra: Partial<Grant> = {}) => ({ id: 'i1', version, ...grant, ...extra });
  it.each([
    ['a higher version with equal contents', installed(2), true],
    ['the same version', installed(1), false],
    ['a higher version, channels in another order', installed(2, { channelIds: ['c2', 'c1'] }), false],
    ['a higher version with another mask', installed(2, { permissions: PERM.VIEW_CHANNEL + PERM.SEND_MESSAGES }), false],
    ['no installation', null, false],
  ])('%s', (_name, now, confirmed) => expect(attemptConfirmed(installed(1), now, grant)).toBe(confirmed));

  it('a new installation counts when it equals the grant', () => expect(attemptConfirmed(null, installed(1), grant)).toBe(true));
});

describe('a role the manager may give the bot', () => {
  const role = (id: string, position: number, permissions = PERM.VIEW_CHANNEL) => ({ id, name: id, managed: false, permissions, position });
  const member = { owner: false, topRole: 3 };
  it.each([
    ['a role below them', role('r', 2), member, MANAGER, true],
    ['a role at their own rank', role('r', 3), member, MANAGER, false],
    ['a role below granting a bit they lack', role('r', 2, permMask('VIEW_CHANNEL', 'BAN_MEMBERS')), member, MANAGER, false],
    ['the everyone role, whatever their rank', role('@everyone', 0), { owner: false, topRole: 0 }, MANAGER, true],
    ['any role for the owner', role('r', 9, permMask('BAN_MEMBERS')), { owner: true, topRole: 0 }, MANAGER, true],
  ])('%s', (_name, given, rank, mine, allowed) => {
    expect(roleWithinRank(given, rank, mine)).toBe(allowed);
  });
});

