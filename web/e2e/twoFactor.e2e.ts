// The two-factor road in real Chromium against the stand-in: the QR code decodes to the address
// whose secret makes the first code, ten recovery codes show once, and the next sign-in asks for a
// fresh code. The account page is served on its own test-only page until the settings window holds it.
import { existsSync } from 'node:fs';
import { mkdir, mkdtemp, readdir, rm, symlink } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import jsQR from 'jsqr';
import * as OTPAuth from 'otpauth';
import type { BrowserContext, Page } from 'playwright-core';
import { build } from 'vite';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startStandService, type StandService } from '../../tools/stand-service/src/server.js';
import { sharedBrowser } from './browsers';
import { demoBuildConfig } from './demoServer';
import { signInByMail } from './harness';
import { STAND_TOKEN_VARIABLE } from './standToken';
import { WEB_OUT } from './webOut';

const SHOTS = process.env.QUORIN_SHOTS ?? join(tmpdir(), 'quorin-account-shots');
let out = '';
let folder = '';
let service: StandService;
let context: BrowserContext;
let page: Page;

beforeAll(async () => {
  out = await mkdtemp(join(tmpdir(), 'quorin-account-demo-'));
  folder = await mkdtemp(join(tmpdir(), 'quorin-account-e2e-'));
  await build(demoBuildConfig({ account: 'account.html' }, out));
  // The application's own pages beside the demo, from the build the other journeys load.
  for (const name of await readdir(WEB_OUT)) if (!existsSync(join(out, name))) await symlink(join(WEB_OUT, name), join(out, name));
  service = await startStandService({ webRoot: out, dataDir: join(folder, 'stand'), controlToken: process.env[STAND_TOKEN_VARIABLE], checkAnswers: true });
  context = await (await sharedBrowser()).newContext();
  page = await context.newPage();
  await mkdir(SHOTS, { recursive: true });
}, 300_000);

afterAll(async () => {
  await context?.close();
  await service?.close();
  for (const made of [out, folder]) if (made) await rm(made, { recursive: true, force: true });
});

const frame = () => page.locator('main[data-app="quorin"]');
// A code is good once, and so is its 30-second step: a later check types a code of a later step.
const codeAt = (secret: string, timestamp: number) => new OTPAuth.TOTP({ secret: OTPAuth.Secret.fromBase32(secret) }).generate({ timestamp });

/** The QR image as drawn, read back through a canvas and decoded. */
async function decodeQr(): Promise<string | null> {
  const { width, height, data } = await page.evaluate(async () => {
    const svg = document.querySelector('svg.qr-image')!;
    const image = new Image();
    image.src = `data:image/svg+xml;charset=utf-8,${encodeURIComponent(new XMLSerializer().serializeToString(svg))}`;
    await image.decode();
    const canvas = document.createElement('canvas');
    [canvas.width, canvas.height] = [image.width, image.height];
    const context2d = canvas.getContext('2d')!;
    context2d.drawImage(image, 0, 0);
    const pixels = context2d.getImageData(0, 0, canvas.width, canvas.height);
    return { width: pixels.width, height: pixels.height, data: [...pixels.data] };
  });
  return jsQR(Uint8ClampedArray.from(data), width, height)?.data ?? null;
}

async function shoot(name: string) {
  for (const [theme, size] of [
    ['amber', { width: 1280, height: 900 }],
    ['light', { width: 1280, height: 900 }],
    ['amber', { width: 375, height: 812 }],
  ] as const) {
    await page.setViewportSize(size);
    await page.evaluate((value) => document.documentElement.setAttribute('data-тема', value), theme);
    await page.screenshot({ path: join(SHOTS, `${name}-${theme}-${size.width}.png`), fullPage: true });
  }
  await page.setViewportSize({ width: 1280, height: 900 });
}

describe('two-factor protection', () => {
  // Twelve full-page pictures besides the road itself: the limit is for a hang, not a speed.
  it('is turned on with a code from the scanned secret, shows ten codes once, and guards the next sign-in', async () => {
    await page.goto(`${service.origin}/login`);
    await signInByMail(page, 'alice', 'пароль-алисы');
    await frame().waitFor();

    await page.goto(`${service.origin}/e2e/demo/account.html`);
    await page.getByText('Двухфакторная аутентификация').waitFor();
    await shoot('account');
    await page.getByRole('button', { name: 'Включить' }).click();
    await page.getByLabel('Текущий пароль').nth(1).fill('пароль-алисы');
    await page.getByRole('button', { name: 'Продолжить' }).click();
    await page.getByRole('img', { name: 'QR-код для приложения-аутентификатора' }).waitFor();
    await shoot('scan');

    const uri = await decodeQr();
    expect(uri).toMatch(/^otpauth:\/\/totp\//);
    const secret = new URL(uri!).searchParams.get('secret')!;
    expect(await page.locator('.qr-key-text').textContent()).toBe(secret.match(/.{4}/g)!.join(' '));
    const enabledAt = Date.now();
    await page.getByLabel('Код из приложения-аутентификатора').fill(codeAt(secret, enabledAt));

    const list = page.locator('.acc-code-list li');
    await list.first().waitFor();
    const codes = await list.allTextContents();
    expect(codes).toHaveLength(10);
    expect(new Set(codes).size).toBe(10);
    for (const code of codes) expect(code).toMatch(/^\d{4}-\d{4}-\d{4}$/);
    await shoot('codes');
    await page.getByLabel('Коды сохранены в надёжном месте').check();
    await page.getByRole('button', { name: 'Готово' }).click();
    await page.getByText('10 из 10').waitFor();
    await page.reload();
    await page.getByText('Защита включена').waitFor();
    expect(await page.locator('.acc-code-list').count()).toBe(0);
    expect(await page.content()).not.toContain(codes[0]);

    await context.clearCookies();
    await page.goto(`${service.origin}/login`);
    await signInByMail(page, 'alice', 'пароль-алисы');
    await page.getByRole('heading', { name: 'Подтвердите вход' }).waitFor();
    await page.getByLabel('Код из приложения').fill(codeAt(secret, Math.max(Date.now(), enabledAt + 30_000)));
    await frame().waitFor();

    // The sessions page beside it, for the pictures: the earlier sign-in is still open.
    await page.goto(`${service.origin}/e2e/demo/account.html?page=sessions`);
    await page.getByText('Другие устройства').waitFor();
    await shoot('sessions');
  }, 240_000);
});
