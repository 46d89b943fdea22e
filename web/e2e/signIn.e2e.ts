import * as OTPAuth from 'otpauth';
import { beforeEach, describe, expect, it } from 'vitest';
import { BORIS_MFA_SECRET } from '../../tools/stand-service/src/server.js';
import { control, freshLoginPage, signInByMail, useHarness } from './harness';

const h = useHarness();

beforeEach(async () => {
  await freshLoginPage(h);
});

const frame = () => h.page.locator('main[data-app="quorin"]');

describe('sign-in', () => {
  it('the right password signs in, and a reload keeps the session', async () => {
    const { page } = h;
    await signInByMail(page, 'alice', 'пароль-алисы');
    await frame().waitFor();
    expect(await page.locator('.app-shell-user').textContent()).toBe('Алиса');
    expect(new URL(page.url()).pathname).toBe('/');
    expect(await page.evaluate(() => localStorage.getItem('quoval_had_session'))).toBe('1');
    await page.reload();
    await frame().waitFor();
    expect(await page.locator('.app-shell-user').textContent()).toBe('Алиса');
    const caps = h.service.state.log.filter((entry) => entry.path === '/auth/me').map((entry) => entry.caps);
    expect(caps.every((value) => value === 'threads,share-viewers,notify-defaults')).toBe(true);
  });

  it('on "/" a signed-in visitor gets the application from the landing probe\'s one answer', async () => {
    const { page, service } = h;
    await signInByMail(page, 'alice', 'пароль-алисы');
    await frame().waitFor();
    await page.evaluate(() => localStorage.removeItem('quoval_had_session'));
    const before = service.state.log.length;
    await page.goto(`${service.origin}/`);
    await frame().waitFor();
    const asked = service.state.log.slice(before).filter((entry) => entry.path === '/auth/me');
    expect(asked).toHaveLength(1);
  });

  it('the heading takes focus for a screen reader without a focus ring', async () => {
    const heading = h.page.getByRole('heading', { name: 'Войти в QUORIN' });
    await heading.waitFor();
    expect(await heading.evaluate((node) => [document.activeElement === node, getComputedStyle(node).outlineStyle])).toEqual([true, 'none']);
  });

  it('a wrong password is refused with its words', async () => {
    const { page } = h;
    await signInByMail(page, 'alice', 'не-тот');
    const alert = page.getByRole('alert');
    await alert.waitFor();
    expect(await alert.textContent()).toBe('Неверный логин или парольПроверьте раскладку клавиатуры и Caps Lock.');
    expect(await page.getByLabel('Логин или почта').getAttribute('aria-invalid')).toBe('true');
  });

  it('a rate limit says how long to wait, and after that wait the sign-in goes through', async () => {
    const { page, service } = h;
    await control(service, 'config', { lockAfter: 2, lockSeconds: 2 });
    await signInByMail(page, 'alice', 'не-тот');
    await page.getByText('Неверный логин или пароль').waitFor();
    await page.getByLabel('Пароль', { exact: true }).fill('снова-не-тот');
    await page.getByRole('button', { name: 'Войти', exact: true }).click();
    await page.getByText('Слишком много попыток').waitFor();
    expect(await page.getByRole('alert').textContent()).toBe('Слишком много попытокМожно снова через 2 с.');
    await page.getByLabel('Пароль', { exact: true }).fill('пароль-алисы');
    await page.getByRole('button', { name: 'Войти', exact: true }).click();
    await page.getByText('Можно снова через').waitFor();
    await page.waitForTimeout(2100);
    await page.getByRole('button', { name: 'Войти', exact: true }).click();
    await frame().waitFor();
  });

  it('a captcha demand is solved and the same form is sent again', async () => {
    const { page, service } = h;
    await control(service, 'config', { captchaAfter: 1 });
    await signInByMail(page, 'alice', 'не-тот');
    await page.getByText('Неверный логин или пароль').waitFor();
    await page.getByLabel('Пароль', { exact: true }).fill('пароль-алисы');
    await page.getByRole('button', { name: 'Войти', exact: true }).click();
    await frame().waitFor();
    const logins = service.state.log.filter((entry) => entry.path === '/auth/local/login');
    expect(logins).toHaveLength(3);
  });

  it('the second factor: a wrong code spends the ticket; the right one signs in', async () => {
    const { page } = h;
    await signInByMail(page, 'boris', 'пароль-бориса');
    await page.getByRole('heading', { name: 'Подтвердите вход' }).waitFor();
    await page.getByLabel('Код из приложения').fill('000000');
    await page.getByText('Код не подошёл').waitFor();
    await page.getByRole('button', { name: 'Ввести пароль заново' }).click();
    await page.getByLabel('Пароль', { exact: true }).fill('пароль-бориса');
    await page.getByRole('button', { name: 'Войти', exact: true }).click();
    await page.getByLabel('Код из приложения').fill(new OTPAuth.TOTP({ secret: OTPAuth.Secret.fromBase32(BORIS_MFA_SECRET) }).generate());
    await frame().waitFor();
    expect(await page.locator('.app-shell-user').textContent()).toBe('Борис');
  });

  it('an unreachable service is refused as no connection', async () => {
    const { page } = h;
    await page.route('**/auth/local/login', (route) => route.abort('connectionrefused'));
    await signInByMail(page, 'alice', 'пароль-алисы');
    await page.getByText('Нет связи с сервером').waitFor();
    expect(await page.getByRole('alert').textContent()).toBe('Нет связи с серверомПроверьте интернет и повторите вход.');
    await page.unroute('**/auth/local/login');
  });

  it('answers that fail their schema never break the page: a silent service gets its words', async () => {
    const { page, service } = h;
    await control(service, 'script', { method: 'GET', path: '/auth/me', times: 20, status: 200, rawBody: '<html>not json</html>' });
    await page.reload();
    await page.getByRole('heading', { name: 'Не удаётся связаться с сервером' }).waitFor({ timeout: 30_000 });
    await control(service, 'reset', {});
    await page.getByRole('button', { name: 'Повторить сейчас' }).click();
    await page.getByRole('heading', { name: 'Войти в QUORIN' }).waitFor();
  });

  it('an over-long refusal body does not break the page', async () => {
    const { page, service } = h;
    await control(service, 'script', { method: 'POST', path: '/auth/local/login', status: 400, rawBody: `{"error":"${'x'.repeat(3_000_000)}"}` });
    await signInByMail(page, 'alice', 'пароль-алисы');
    await page.getByText('Неверный логин или пароль').waitFor();
  });
});
