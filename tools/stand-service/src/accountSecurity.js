// Second-factor codes as an authenticator app makes them (RFC 6238 over the account's base32
// secret), each good once, recovery codes kept as hashes, and the attempt counter that ends in a wait.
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

const PERIOD_MS = 30_000;

/** The 30-second step a six-digit code of the secret belongs to, one step either side of now, else null. */
function stepOf(secret, code, timestamp) {
  if (typeof code !== 'string' || !/^\d{6}$/.test(code)) return null;
  const delta = totpOf(secret, 'check').validate({ token: code, timestamp, window: 1 });
  return delta === null ? null : Math.floor(timestamp / PERIOD_MS) + delta;
}

/**
 * Spends an authenticator code of `secret` (the account's own unless another is being set up): a
 * step is taken once, and never one at or before the last step the account used, so neither a
 * replayed code nor the one before it works again.
 */
export function spendTotp(account, code, secret = account.mfaSecret, timestamp = Date.now()) {
  const step = stepOf(secret, code, timestamp);
  if (step === null || step <= (account.mfaLastStep ?? -1)) return false;
  account.mfaLastStep = step;
  return true;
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
  return spendTotp(account, code) || spendRecoveryCode(account, code);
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
