// The own popover's rules: where it stands, when a flyout fits beside it, what the copy button
// copies, and which looks the person's effective level still carries.
import { describe, expect, it } from 'vitest';
import type { SessionUser } from '../../../services/session/meRecord';
import { copyChoice } from './ownCopy';
import { ownLook } from './ownLook';
import { flyoutBeside, miniTop } from './miniPlacement';

describe('placement', () => {
  it.each([
    [700, 400, 300],
    [300, 400, 8],
    [408, 400, 8],
    [409, 400, 9],
  ])('an anchor at %i with a popover %i tall puts its top at %i', (bottom, height, top) => {
    expect(miniTop(bottom, height)).toBe(top);
  });

  it.each([
    [72, 240, 628, true],
    [72, 240, 627, false],
    [72, 240, 480, false],
  ])('a popover at %i, %i wide, in a window %i wide has its flyout beside: %s', (left, width, windowWidth, beside) => {
    expect(flyoutBeside(left, width, windowWidth)).toBe(beside);
  });
});

describe('copy', () => {
  const id = '76561198000000001';
  it.each([
    ['anya', id, { text: 'anya', done: 'Имя пользователя скопировано' }],
    [null, id, { text: id, done: 'Steam ID скопирован' }],
    ['', id, { text: id, done: 'Steam ID скопирован' }],
    [undefined, '', null],
    [null, '7'.repeat(65), null],
    ['a'.repeat(65), id, null],
  ])('handle %j and id %j copy %j', (username, steamId, expected) => {
    const choice = copyChoice(username, steamId);
    expect(choice === null ? null : { text: choice.text, done: choice.done }).toEqual(expected);
  });
});

describe('own looks by level', () => {
  const now = Date.parse('2026-06-10T12:00:00Z');
  const hoursAgo = (hours: number) => new Date(now - hours * 3_600_000).toISOString();
  const dressed = (levelUntil: string | null): SessionUser => ({
    steamId64: 'u1',
    name: 'Аня',
    avatar: null,
    status: 'online',
    level: 'подписка',
    levelUntil,
    frame: 'эфир',
    nameStyle: 'моно:градиент:#ff0000,#0000ff',
    settings: { avatarMotion: 'sway', profileBg: 'сакура', profileFrame: 'сакура' },
  });
  const all = { avatarFrame: 'эфир', nameStyle: 'моно:градиент:#ff0000,#0000ff', motion: 'sway', profileBg: 'сакура', profileFrame: 'сакура' };
  const none = { avatarFrame: null, nameStyle: null, motion: null, profileBg: null, profileFrame: null };

  it.each([
    ['an open subscription', null, all],
    ['a subscription ended 71 hours ago, inside the grace', hoursAgo(71), all],
    ['a subscription ended 73 hours ago', hoursAgo(73), none],
  ])('%s', (_, levelUntil, expected) => {
    expect(ownLook(dressed(levelUntil), now)).toEqual(expected);
  });

  it('keys the catalogues do not know are drawn as nothing', () => {
    const user = { ...dressed(null), frame: 'no-such-frame', settings: { avatarMotion: 'spin', profileBg: 'theme:#zzzzzz,#000000' } };
    expect(ownLook(user, now)).toMatchObject({ avatarFrame: null, motion: null, profileBg: null, profileFrame: null });
  });
});
