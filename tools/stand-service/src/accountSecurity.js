// Second-factor codes as an authenticator app makes them (RFC 6238 over the account's base32
// secret), recovery codes kept as hashes, and the attempt counter that ends in a wait.
import { createHash, randomInt } from 'node:crypto';
import * as OTPAuth from 'otpauth';

const ISSUER = 'QUORIN';
const MAX_FAILURES = 5;
export const ATTEMPT_WAIT_MS = 60_000;

const totpOf = (secret, label) => new OTPAuth.TOTP({ issuer: ISSUER, label, algorithm: 'SHA1', digits: 6, period: 30, secret: OTPAuth.Secret.fromBase32(secret) });

/** A fresh 160-bit secret (32 base32 characters) and the address an authenticator scans. */
export function newSecret(label) {
  const secret = new OTPAuth.Secret({ size: 20 }).base32;
  return { secret, uri: totpOf(secret, label).toString() };
}

/** Whether a six-digit code fits the secret now, one 30-second step either side. */
export function totpMatches(secret, code, timestamp = Date.now()) {
  return typeof code === 'string' && /^\d{6}$/.test(code) && totpOf(secret, 'check').validate({ token: code, timestamp, window: 1 }) !== null;
}

const hashCode = (digits) => createHash('sha256').update(digits).digest('hex');

/** Ten recovery codes in their printed form, and the hashes the account keeps. */
export function newRecoveryCodes() {
  const codes = new Set();
  while (codes.size < 10) codes.add(Array.from({ length: 12 }, () => randomInt(10)).join(''));
  const printed = [...codes].map((digits) => digits.match(/.{4}/g).join('-'));
  return { printed, hashes: [...codes].map(hashCode) };
}

/** Spends a recovery code (12 digits, or 8 of an older set) when the account holds it. */
export function spendRecoveryCode(account, code) {
  const digits = typeof code === 'string' ? code.replace(/\D/g, '') : '';
  if (digits.length !== 12 && digits.length !== 8) return false;
  const at = (account.recoveryHashes ?? []).indexOf(hashCode(digits));
  if (at < 0) return false;
  account.recoveryHashes.splice(at, 1);
  return true;
}

/** An authenticator code, or a recovery code, of an account with the second factor on. */
export function secondFactorMatches(account, code) {
  if (!account.mfaSecret) return false;
  return totpMatches(account.mfaSecret, code) || spendRecoveryCode(account, code);
}

/** The wait still running after too many wrong passwords or codes, in ms (0: none). */
export function attemptWait(account, now = Date.now()) {
  return account.attemptsLockedUntil > now ? account.attemptsLockedUntil - now : 0;
}

export function noteFailure(account, now = Date.now()) {
  account.attemptFailures = (account.attemptFailures ?? 0) + 1;
  if (account.attemptFailures >= MAX_FAILURES) {
    account.attemptFailures = 0;
    account.attemptsLockedUntil = now + ATTEMPT_WAIT_MS;
  }
}

export function noteSuccess(account) {
  account.attemptFailures = 0;
}
