import { z } from 'zod';
import { чистоеИмя } from './text';
import { ДЛИНА_ПАРОЛЯ, RECOVERY_CODE_DIGITS, RECOVERY_CODE_DIGITS_LEGACY, TOTP_CODE_DIGITS } from './limits';

export const usernameSchema = z.string().regex(/^[a-z][a-z0-9_]{2,31}$/, '3–32 chars, start with a letter, a–z 0–9 _');

export const displayNameSchema = z
  .string()
  .max(128)
  .transform(чистоеИмя)
  .pipe(z.string().min(1, '1–32 знаков').max(32, '1–32 знаков'));

export const emailSchema = z.string().max(200).email();

export function парольПодходит(password: string): boolean {
  return password.length >= ДЛИНА_ПАРОЛЯ.от && password.length <= ДЛИНА_ПАРОЛЯ.до;
}

export function isRecoveryCodeLength(code: string): boolean {
  return code.length === RECOVERY_CODE_DIGITS || code.length === RECOVERY_CODE_DIGITS_LEGACY;
}

export function isSubmittableMfaCode(code: string): boolean {
  return /^\d+$/.test(code) && (code.length === TOTP_CODE_DIGITS || isRecoveryCodeLength(code));
}

export function formatRecoveryCode(code: string): string {
  return (code.match(/.{1,4}/g) ?? []).join('-');
}

/** What a code entry keeps of typed or pasted text: its digits, at most `length` of them. */
export function codeDigits(text: string, length: number): string {
  return text.replace(/\D/g, '').slice(0, length);
}
