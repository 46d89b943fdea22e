import { describe, expect, it } from 'vitest';
import { cleanMusicText, musicSharingAllowed, parseMusicDelivery, parseMusicPublish, parseMusicView, parseMusicViewLease } from './musicActivity';

const LEASE = '0b7e4c2a-1f3d-4e5a-9b6c-7d8e9f0a1b2c';
const anchor = { positionMs: 1000, durationMs: 200000, rate: 1, ageMs: 20 };

describe('published tracks', () => {
  it.each([
    ['nothing playing', { track: null }, { track: null }],
    ['a full track', { track: { title: '  Песня\u200E  о  море ', artist: 'Хор', anchor, artPng: 'iVBORw0=' } }, { track: { title: 'Песня о море', artist: 'Хор', anchor, artPng: 'iVBORw0=' } }],
    ['an unknown key in the track', { track: { title: 'a', album: 'b' } }, null],
    ['an unknown key beside the track', { track: null, extra: 1 }, null],
    ['a title of control characters only', { track: { title: '\u0001\u0002\u007F' } }, null],
    ['a position past the duration', { track: { title: 'a', anchor: { ...anchor, positionMs: 200001 } } }, null],
    ['a rate of 4.5', { track: { title: 'a', anchor: { ...anchor, rate: 4.5 } } }, null],
    ['an anchor with a missing field', { track: { title: 'a', anchor: { positionMs: 1, durationMs: 2, rate: 1 } } }, null],
    ['a cover outside the base64 alphabet', { track: { title: 'a', artPng: 'abc!' } }, null],
    ['not an object', 'track', null],
  ])('%s', (_name, value, expected) => {
    expect(parseMusicPublish(value)).toEqual(expected);
  });

  it('refuses a lone surrogate and cuts a long title to 160 characters', () => {
    expect(cleanMusicText('a\uD800b', 160)).toBeNull();
    expect(cleanMusicText('x'.repeat(641), 160)).toBeNull();
    expect(cleanMusicText('x'.repeat(640), 160)).toBe('x'.repeat(160));
  });
});

describe('views, leases and deliveries', () => {
  it('merges and sorts the watched subjects and refuses 65 rows', () => {
    expect(parseMusicView({ revision: 1, rows: ['b', 'a', 'b'], cards: ['z'] })).toEqual({ revision: 1, rows: ['a', 'b'], cards: ['z'] });
    expect(parseMusicView({ revision: 1, rows: Array.from({ length: 65 }, (_, i) => `u${i}`), cards: [] })).toBeNull();
    expect(parseMusicView({ revision: 0, rows: [], cards: [] })).toBeNull();
  });

  it.each([
    [30000, true],
    [30001, false],
    [-1, false],
  ])('a lease of %d ms is valid: %s', (length, valid) => {
    const value = { clientRevision: 1, viewRevision: 2, leaseId: LEASE, issuedAt: 1000, expiresAt: 1000 + length };
    expect(parseMusicViewLease(value) !== null).toBe(valid);
  });

  it('refuses a delivered track received after the lease was issued', () => {
    const base = { userId: 'u1', stream: LEASE, originRevision: 1, deliverySeq: 1, viewRevision: 1, leaseId: LEASE, receivedAt: 500, issuedAt: 1000, expiresAt: 2000, track: { title: 'a' } };
    expect(parseMusicDelivery(base)).toEqual(base);
    expect(parseMusicDelivery({ ...base, receivedAt: 1001 })).toBeNull();
    expect(parseMusicDelivery({ ...base, receivedAt: 1001, track: null })).not.toBeNull();
    expect(parseMusicDelivery({ ...base, leaseId: LEASE.toUpperCase() })).toBeNull();
  });
});

describe('sharing', () => {
  it.each([
    [{ showMusicActivity: true }, 10, true],
    [{ showMusicActivity: true, hideActivity: true }, 10, false],
    [{ showMusicActivity: true, invisible: true }, 10, false],
    [{ showMusicActivity: true, musicHiddenUntil: 11 }, 10, false],
    [{ showMusicActivity: true, musicHiddenUntil: 10 }, 10, true],
    [{ showMusicActivity: true, musicHiddenUntil: 'soon' }, 10, false],
    [{}, 10, false],
    [{ showMusicActivity: true }, 1.5, false],
  ])('%j at %s: %s', (settings, now, allowed) => {
    expect(musicSharingAllowed(settings, now)).toBe(allowed);
  });
});
