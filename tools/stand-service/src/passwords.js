// Passwords are kept only as salted scrypt keys: "scrypt:" + salt + ":" + key, both base64url.
import { randomBytes, scrypt, timingSafeEqual } from 'node:crypto';
import { promisify } from 'node:util';

const derive = promisify(scrypt);
const KEY_BYTES = 32;
const SALT_BYTES = 16;

export async function hashPassword(password) {
  const salt = randomBytes(SALT_BYTES);
  const key = await derive(String(password), salt, KEY_BYTES);
  return `scrypt:${salt.toString('base64url')}:${key.toString('base64url')}`;
}

/** Whether the password gives the stored key; an account without one (null) never matches. */
export async function passwordMatches(stored, password) {
  const [kind, salt, key] = typeof stored === 'string' ? stored.split(':') : [];
  if (kind !== 'scrypt' || !salt || !key || typeof password !== 'string') return false;
  const expected = Buffer.from(key, 'base64url');
  const given = await derive(password, Buffer.from(salt, 'base64url'), expected.length || KEY_BYTES);
  return expected.length === given.length && timingSafeEqual(expected, given);
}
