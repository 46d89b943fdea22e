import jsQR from 'jsqr';
import { describe, expect, it } from 'vitest';
import { accountRefusalText, FALLBACK_TEXT } from './accountRefusalText';
import { mergeRecord } from './accountData';
import { qrModules } from './qrCode';
import { isDefiniteRefusal } from './TwoFactorRow';
import { maskEmail } from './EmailRow';
import { deletionWordTyped } from './DeletionCard';

/** The modules drawn as the image draws them (white margin of two modules), as RGBA pixels. */
function raster(modules: boolean[][], scale = 4) {
  const side = (modules.length + 4) * scale;
  const data = new Uint8ClampedArray(side * side * 4).fill(255);
  modules.forEach((row, y) =>
    row.forEach((dark, x) => {
      if (!dark) return;
      for (let dy = 0; dy < scale; dy += 1)
        for (let dx = 0; dx < scale; dx += 1) {
          const at = (((y + 2) * scale + dy) * side + (x + 2) * scale + dx) * 4;
          data.fill(0, at, at + 3);
        }
    }),
  );
  return { data, side };
}

describe('the QR code of an authenticator address', () => {
  it('decodes back to the address, UTF-8 included, at the smallest version', () => {
    const uri = 'otpauth://totp/QUORIN:%D0%90%D0%BB%D0%B8%D1%81%D0%B0?secret=JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP&issuer=QUORIN';
    for (const text of [uri, 'otpauth://totp/Алиса?secret=JBSWY3DPEHPK3PXP']) {
      const modules = qrModules(text)!;
      const { data, side } = raster(modules);
      expect(jsQR(data, side, side)?.data).toBe(text);
    }
    // 15 bytes fit version 1 at level M (21 modules); 16 do not.
    expect(qrModules('a'.repeat(14))!.length).toBe(21);
    expect(qrModules('a'.repeat(15))!.length).toBe(25);
  });

  it('gives up past version 10', () => {
    expect(qrModules('a'.repeat(213))).not.toBeNull();
    expect(qrModules('a'.repeat(214))).toBeNull();
  });
});

describe('account texts and rules', () => {
  it.each([
    [{ error: 'http_502' }, FALLBACK_TEXT],
    [{ error: 'bad code' }, 'Код не подошёл. Проверьте, что берёте свежий — они меняются каждые 30 секунд.'],
    [{ error: 'too many attempts', retryMs: 90_000 }, 'Слишком много попыток. Попробуйте через 2 мин.'],
    [{ error: 'too many attempts', retryAfterMs: 5_000, retryMs: 90_000 }, 'Слишком много попыток. Попробуйте через 5 с.'],
    [{ error: 'too many attempts' }, 'Слишком много попыток. Попробуйте через 1 мин.'],
  ])('%o reads as its text', (fail, text) => {
    expect(accountRefusalText(fail)).toBe(text);
  });

  it.each([
    ['enable', 'bad code', undefined, true],
    ['enable', 'bad password', undefined, false],
    ['init', 'bad code', undefined, false],
    ['init', 'bad password', undefined, true],
    ['disable', 'not enabled', undefined, true],
    ['enable', 'not enabled', undefined, false],
    ['regenerate', 'too many attempts', 30_000, true],
    ['regenerate', 'too many attempts', undefined, false],
    ['disable', 'http_502', undefined, false],
    ['enable', 'invalid-response', undefined, false],
  ] as const)('%s refused with %s (wait %s) is definite: %s', (kind, error, retryMs, definite) => {
    expect(isDefiniteRefusal(kind, { error, retryMs })).toBe(definite);
  });

  it.each([
    ['alice@example.test', 'a••••@example.test'],
    ['ab@x.ru', 'a•••@x.ru'],
    ['@x.ru', '•••••'],
    ['plain', '•••••'],
  ])('masks %s as %s', (address, masked) => {
    expect(maskEmail(address)).toBe(masked);
  });

  it('takes the deletion word in any case with blanks around it', () => {
    expect(['удалить ', ' УДАЛИТЬ', 'удалит', 'удалить!'].map(deletionWordTyped)).toEqual([true, true, false, false]);
  });

  it('keeps the shown login name and policy when a newer record carries an older policy', () => {
    const policy = (version: number, available = true) => ({ available, version, lastOperationId: null, lastOutcome: null, nextAllowedAt: null, cooldownHours: 24 as const, reservedDays: 30 as const });
    const record = (username: string, change: unknown) => ({ provider: 'local' as const, username, email: null, pendingEmail: null, emailVerified: true, mfaEnabled: false, recoveryCodesLeft: 0, usernameChange: change });
    const shown = { record: record('alisa', policy(2)), policy: policy(2) };
    expect(mergeRecord(shown, record('alice', policy(1, false)))).toMatchObject({ record: { username: 'alisa' }, policy: { version: 2, available: false } });
    expect(mergeRecord(shown, record('alice', 'broken')).policy).toMatchObject({ version: 2, available: false });
    expect(mergeRecord(shown, record('alisa3', policy(3))).record.username).toBe('alisa3');
  });
});
