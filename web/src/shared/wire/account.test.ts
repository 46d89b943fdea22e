import { describe, expect, it } from 'vitest';
import { formatRecoveryCode, isSubmittableMfaCode, парольПодходит } from '../accountRules';
import { accountRecordSchema, mfaCodesSchema, mfaSecretSchema, sessionsAnswerSchema } from './account';

const row = (n: number, extra: object = {}) => ({
  id: n.toString(16).padStart(32, '0'),
  client: 'web',
  agent: null,
  ip: null,
  current: false,
  createdAt: '2026-12-01T10:00:00Z',
  lastSeenAt: '2026-12-17T10:00:00Z',
  ...extra,
});
const SECRET = 'JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP';
const codes = (n: number) => Array.from({ length: n }, (_, at) => formatRecoveryCode(String(100000000000 + at)));

describe('account answers', () => {
  it.each([
    ['one current row among 50, with more', { sessions: [row(0, { current: true }), ...Array.from({ length: 49 }, (_, n) => row(n + 1))], ещё: true }, true],
    ['no rows', { sessions: [] }, true],
    ['two current rows', { sessions: [row(1, { current: true }), row(2, { current: true })] }, false],
    ['51 rows', { sessions: Array.from({ length: 51 }, (_, n) => row(n)) }, false],
    ['an upper-case id', { sessions: [row(0, { id: 'A'.repeat(32) })] }, false],
    ['a duplicate id', { sessions: [row(3), row(3)] }, false],
    ['an unparsable date', { sessions: [row(0, { lastSeenAt: 'вчера' })] }, false],
    ['another client', { sessions: [row(0, { client: 'tv' })] }, false],
  ])('sessions: %s', (_, answer, valid) => {
    expect(sessionsAnswerSchema.safeParse(answer).success).toBe(valid);
  });

  it.each([
    ['a matching address', { secret: SECRET, uri: `otpauth://totp/QUORIN:alice?secret=${SECRET}&issuer=QUORIN` }, true],
    ['another host', { secret: SECRET, uri: `otpauth://hotp/QUORIN:alice?secret=${SECRET}` }, false],
    ['two secrets', { secret: SECRET, uri: `otpauth://totp/a?secret=${SECRET}&secret=${SECRET}` }, false],
    ['a secret that differs', { secret: SECRET, uri: `otpauth://totp/a?secret=${SECRET.replace('J', 'K')}` }, false],
    ['a short secret', { secret: SECRET.slice(1), uri: `otpauth://totp/a?secret=${SECRET.slice(1)}` }, false],
  ])('two-factor secret: %s', (_, answer, valid) => {
    expect(mfaSecretSchema.safeParse(answer).success).toBe(valid);
  });

  it.each([
    ['ten codes', codes(10), true],
    ['nine codes', codes(9), false],
    ['a duplicate', [...codes(9), codes(9)[0]], false],
    ['another grouping', [...codes(9), '100000-000009-'], false],
    ['letters', [...codes(9), '1000-0000-000a'], false],
  ])('recovery codes: %s', (_, list, valid) => {
    expect(mfaCodesSchema.safeParse({ ok: true, codes: list }).success).toBe(valid);
  });

  it('keeps a record whose login-name policy is broken, and refuses one without its flags', () => {
    const record = { provider: 'local', username: 'alice', email: null, pendingEmail: null, emailVerified: true, mfaEnabled: false, recoveryCodesLeft: 0 };
    expect(accountRecordSchema.safeParse({ ...record, usernameChange: { version: -1 } }).success).toBe(true);
    expect(accountRecordSchema.safeParse({ ...record, mfaEnabled: 'no' }).success).toBe(false);
  });
});

describe('code and password rules', () => {
  it.each([
    ['123456', true],
    ['1234567', false],
    ['12345678', true],
    ['123456789012', true],
    ['', false],
  ])('%s submittable: %s', (code, submittable) => {
    expect(isSubmittableMfaCode(code)).toBe(submittable);
  });

  it('groups recovery codes by four and bounds the password length', () => {
    expect(formatRecoveryCode('123456789012')).toBe('1234-5678-9012');
    expect(formatRecoveryCode('12345678')).toBe('1234-5678');
    expect([7, 8, 200, 201].map((n) => парольПодходит('п'.repeat(n)))).toEqual([false, true, true, false]);
  });
});
