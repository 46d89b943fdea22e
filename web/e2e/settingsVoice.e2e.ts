// The voice and hotkeys pages of the user settings in Chromium with fake devices: labelled lists,
// the microphone test's meter on speech, and both pages in both themes, wide and at 375×812.
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, describe, expect, it } from 'vitest';
import { pcmWav } from '../../tools/sfx/pcmWav.mjs';
import { signedInAgain, useHarness } from './harness';

const SHOTS = process.env.QUORIN_SHOTS ?? join(tmpdir(), 'quorin-settings-shots');
const scratch = await mkdtemp(join(tmpdir(), 'quorin-voice-settings-'));
const WAV = join(scratch, 'speech.wav');
// Speech-like: syllables four times a second, a voice whose pitch wanders, with its harmonics.
const speech = (i: number) => {
  const t = i / 48_000;
  const syllable = Math.max(0, Math.sin(2 * Math.PI * 4 * t)) ** 2;
  const phase = 2 * Math.PI * (160 * t + 8 * Math.sin(2 * Math.PI * 0.7 * t));
  const voice = Math.sin(phase) + 0.6 * Math.sin(2 * phase) + 0.35 * Math.sin(3 * phase) + 0.2 * Math.sin(5 * phase);
  return syllable * voice * 0.25 * 32767;
};
await writeFile(WAV, pcmWav(48_000, 480_000, speech));

const h = useHarness(['--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream', `--use-file-for-fake-audio-capture=${WAV}`, '--autoplay-policy=no-user-gesture-required']);
afterAll(() => rm(scratch, { recursive: true, force: true }));

const dialog = (page: Page) => page.getByRole('dialog', { name: 'Настройки' });
const store = (page: Page, code: string) => page.evaluate(`(() => { const store = window.__quoval.store; ${code} })()`);
const settled = (page: Page) => page.waitForFunction(() => document.getAnimations().every((animation) => animation.playState !== 'running'));

async function openPage(size: { width: number; height: number }, section: string): Promise<Page> {
  await h.page.setViewportSize(size);
  await signedInAgain(h);
  await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
  await store(h.page, `store.openSettings('${section}');`);
  await dialog(h.page).waitFor();
  return h.page;
}

async function shoot(page: Page, name: string): Promise<void> {
  for (const theme of ['ash', 'light']) {
    await page.evaluate((value) => document.documentElement.setAttribute('data-тема', value), theme);
    await settled(page);
    await page.screenshot({ path: join(SHOTS, `${name}-${theme}.png`) });
  }
}

describe('the voice page', () => {
  it('lists the fake microphone by name, and the test meter hears speech', async () => {
    const page = await openPage({ width: 1280, height: 800 }, 'devices');
    const reveal = dialog(page).getByRole('button', { name: 'Показать все микрофоны' });
    if (await reveal.count()) await reveal.click();
    await expect.poll(() => dialog(page).getByText(/Fake/).count()).toBeGreaterThan(0);
    await dialog(page).locator('.mic-test').getByRole('button', { name: 'Проверка микрофона' }).click();
    await expect.poll(() => dialog(page).locator('.mic-meter-zone').textContent()).toBe('Слышно');
    await dialog(page).getByText(/^Слушаем: /).waitFor();
    await shoot(page, 'voice-settings-wide');
    await dialog(page).locator('.mic-test').getByRole('button', { name: 'Остановить проверку' }).click();
    await dialog(page).getByRole('heading', { name: 'Расширенные' }).scrollIntoViewIfNeeded();
    // The delay forecast names its stages, and each suppressor its cost.
    const latency = dialog(page).locator('.set-latency');
    await latency.getByText('Задержка, которую добавим в разговоре').waitFor();
    expect(await latency.locator('.set-latency-total').textContent()).toMatch(/^≈?\d+ мс$/);
    expect(await latency.locator('.set-latency-legend li').count()).toBeGreaterThan(0);
    await dialog(page).getByRole('radio', { name: /RNNoise — сильнее/ }).getByText(/^(\+\d+ мс|почти даром)$/).waitFor();
    await shoot(page, 'voice-settings-advanced');
  });

  it('at 375×812 the page fits the narrow window', async () => {
    const page = await openPage({ width: 375, height: 812 }, 'devices');
    await dialog(page).getByRole('heading', { name: 'Микрофон', exact: true }).waitFor();
    await shoot(page, 'voice-settings-phone');
    // The camera anchor lands on its heading of the real page.
    await store(page, "store.openSettings('camera');");
    await expect
      .poll(() => page.evaluate(() => [...document.querySelectorAll('h3.set-h')].find((heading) => heading.textContent === 'Камера')?.getBoundingClientRect().top ?? -1))
      .toBeLessThan(200);
    await shoot(page, 'voice-settings-phone-camera');
    await dialog(page).locator('.set-latency').scrollIntoViewIfNeeded();
    await shoot(page, 'voice-settings-phone-advanced');
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    expect(overflow).toBeLessThanOrEqual(0);
  });
});

describe('the hotkeys page', () => {
  it('shows the in-window keys and the built-in shortcuts', async () => {
    const page = await openPage({ width: 1280, height: 800 }, 'keys');
    await dialog(page).getByText('Выключить микрофон').first().waitFor();
    await dialog(page).getByText('Переходы').first().waitFor();
    await shoot(page, 'hotkeys-settings-wide');
  });
});
