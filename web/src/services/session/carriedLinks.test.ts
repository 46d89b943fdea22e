// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import { initialTarget } from './initialTarget';
import { forgetPendingInvite, inviteFromPath, readPendingInvite, rememberInvite } from './pendingInvite';
import { profileIdFromPath, readRememberedProfile, rememberProfile, takeRememberedProfile } from './profileMemory';

const DAY = 86_400_000;

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  forgetPendingInvite();
});

describe('invite paths', () => {
  it.each([
    ['/invite/AbCd1234', { код: 'AbCd1234', вид: 'сервер' }],
    ['/invite/AbCd1234/', { код: 'AbCd1234', вид: 'сервер' }],
    ['/invite/My-Server', { код: 'my-server', вид: 'сервер' }],
    ['/g/grp42', { код: 'grp42', вид: 'группа' }],
    ['/invite/a', null],
    ['/g/with-dash', null],
    ['/invite/AbCd1234/extra', null],
    [`/invite/${'a'.repeat(140)}`, null],
  ])('%s', (path, expected) => {
    expect(inviteFromPath(path)).toEqual(expected);
  });
});

describe('pending invite', () => {
  it('is kept for a day, with its intent, and survives losing one of its stores', () => {
    rememberInvite({ код: 'AbCd1234', вид: 'сервер' }, 'вступить', 1000);
    sessionStorage.clear();
    expect(readPendingInvite(1000 + DAY)).toEqual({ код: 'AbCd1234', вид: 'сервер', когда: 1000, намерение: 'вступить' });
    expect(readPendingInvite(1001 + DAY)).toBeNull();
    expect(readPendingInvite(999)).toBeNull();
  });

  it('ignores broken or over-long values', () => {
    for (const raw of ['{', 'null', JSON.stringify({ код: '', вид: 'сервер', когда: 1 }), JSON.stringify({ код: 'x', вид: 'чат', когда: 1 }), 'x'.repeat(513)]) {
      localStorage.setItem('quoval.invite', raw);
      expect(readPendingInvite(2)).toBeNull();
    }
  });
});

describe('profile memory', () => {
  it.each([
    ['/u/76561198000000001', '76561198000000001'],
    ['/u/76561198000000001/', '76561198000000001'],
    ['/u/uabcdefghij0123456', 'uabcdefghij0123456'],
    ['/u/7656119800000000', null],
    ['/u/uABCDEFGHIJ0123456', null],
    ['/u/uabc', null],
  ])('%s', (path, expected) => {
    expect(profileIdFromPath(path)).toBe(expected);
  });

  it('opens once within a day and never from the future', () => {
    rememberProfile('76561198000000001', 5000);
    expect(readRememberedProfile(4999)).toBeNull();
    expect(readRememberedProfile(5000 + DAY + 1)).toBeNull();
    expect(takeRememberedProfile(6000)).toBe('76561198000000001');
    expect(takeRememberedProfile(6000)).toBeNull();
  });
});

describe('initial target', () => {
  it.each([
    ['/channels/1/2', '', '/channels/1/2'],
    ['/login', '?continue=%2Fcontrol%2F', '/control/'],
    ['/login', '?continue=%2Finvite%2FAbCd1234', '/invite/AbCd1234'],
    ['/login', '?continue=%2Fu%2F76561198000000001', '/u/76561198000000001'],
    ['/login', '?continue=%2Fevents%2F1%2F2', '/events/1/2'],
    ['/login', '?continue=%2Fchannels%2F1%2F2', '/login'],
    ['/login', '?continue=https%3A%2F%2Fevil.example%2F', '/login'],
    ['/login', `?continue=%2Fcontrol%2F&pad=${'x'.repeat(1024)}`, '/login'],
  ])('%s%s → %s', (path, search, expected) => {
    expect(initialTarget(path, search)).toBe(expected);
  });
});
