// The processing block of the voice page in Chromium with a fake microphone: choosing DeepFilterNet
// shows the model's line (this build pins no model, so the download is refused), and the headphone
// check measures the pair of devices, and the microphone test hears RNNoise as a call would;
// screenshots in both themes, wide and narrow.
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { signedInAgain, useHarness } from './harness';

const SHOTS = process.env.QUORIN_SHOTS ?? join(tmpdir(), 'quorin-settings-shots');
const h = useHarness(['--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream', '--autoplay-policy=no-user-gesture-required']);
const dialog = (page: Page) => page.getByRole('dialog', { name: 'Настройки' });
const plain = (text: string | null) => (text ?? '').replaceAll('\u00a0', ' ');

async function shoot(page: Page, name: string): Promise<void> {
  for (const theme of ['ash', 'light']) {
    await page.evaluate((value) => document.documentElement.setAttribute('data-тема', value), theme);
    await page.waitForFunction(() => document.getAnimations().every((animation) => animation.playState !== 'running'));
    await page.screenshot({ path: join(SHOTS, `${name}-${theme}.png`) });
  }
}

describe('the processing block', () => {
  it.each([
    { name: 'wide', width: 1280, height: 800 },
    { name: 'narrow', width: 375, height: 812 },
  ])('DeepFilterNet and the headphone check, $name', async ({ name, ...size }) => {
    await h.page.setViewportSize(size);
    await signedInAgain(h);
    await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
    await h.page.evaluate(() => (window as unknown as { __quoval: { store: { openSettings(section: string): void } } }).__quoval.store.openSettings('audio'));
    await dialog(h.page).getByRole('heading', { name: 'Расширенные' }).waitFor();
    // This build has no model: the choice says so before it is made, and nothing offers a retry.
    const choice = dialog(h.page).getByRole('radio', { name: /^DeepFilterNet/ });
    await choice.getByText('нет в этой сборке').waitFor();
    await choice.click();
    const line = dialog(h.page).locator('.df-line .set-hint');
    await expect.poll(async () => plain(await line.textContent()), { timeout: 15_000 }).toBe('DeepFilterNet не входит в эту сборку. В звонке будет работать RNNoise.');
    expect(await h.page.evaluate(() => [localStorage.getItem('quoval_denoise_engine'), localStorage.getItem('quoval_denoise_df_chosen')])).toEqual(['deepfilter', '1']);
    expect(await dialog(h.page).locator('.df-line').getByRole('button').count()).toBe(0);
    await dialog(h.page).locator('.df-line').scrollIntoViewIfNeeded();
    await shoot(h.page, `voice-processing-${name}`);
    if (name === 'narrow') return;
    // The microphone test runs the call's chain: RNNoise stands in for the refused model.
    await dialog(h.page).locator('.mic-test').getByRole('button', { name: 'Проверка микрофона' }).click();
    const noise = dialog(h.page).locator('.mic-test').getByText(/проверка идёт через RNNoise/);
    await expect.poll(async () => plain(await noise.textContent().catch(() => null)), { timeout: 20_000 }).toBe('DeepFilterNet недоступен, поэтому проверка идёт через RNNoise, как и звонок.');
    await dialog(h.page).locator('.mic-test').getByRole('button', { name: 'Остановить проверку' }).click();
    const check = dialog(h.page).getByRole('button', { name: 'Проверить', exact: true });
    await check.scrollIntoViewIfNeeded();
    await check.click();
    await expect.poll(() => dialog(h.page).getByText(/^Последняя проверка: |^Нет актуального результата проверки\. Повторим после звонка\./).count(), { timeout: 20_000 }).toBeGreaterThan(0);
    await shoot(h.page, 'voice-processing-checked');
  });
});
