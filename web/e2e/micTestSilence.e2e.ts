// The voice page's microphone test in Chromium on a fake microphone that sends only zeros: the
// warning names it after 3 s; with microphone access refused the test shows the permission text.
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, describe, expect, it } from 'vitest';
import { pcmWav } from '../../tools/sfx/pcmWav.mjs';
import { permissionText } from '../src/services/refusals/captureRefusalTexts';
import { signedInAgain, useHarness } from './harness';

const scratch = await mkdtemp(join(tmpdir(), 'quorin-mic-silence-'));
const WAV = join(scratch, 'zeros.wav');
await writeFile(WAV, pcmWav(48_000, 480_000, () => 0));

// No fake permission prompt: each test grants or refuses the microphone itself.
const h = useHarness(['--use-fake-device-for-media-stream', `--use-file-for-fake-audio-capture=${WAV}`, '--autoplay-policy=no-user-gesture-required']);
afterAll(() => rm(scratch, { recursive: true, force: true }));

const dialog = (page: Page) => page.getByRole('dialog', { name: 'Настройки' });
const testBox = (page: Page) => dialog(page).locator('.mic-test');

async function startTest(): Promise<Page> {
  await signedInAgain(h);
  await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
  await h.page.evaluate(() => (window as unknown as { __quoval: { store: { openSettings(section: string): void } } }).__quoval.store.openSettings('devices'));
  await testBox(h.page).getByRole('button', { name: 'Проверка микрофона' }).click();
  return h.page;
}

describe('the microphone test on a silent or refused microphone', () => {
  it('a microphone sending only zeros is named in the warning after 3 s', async () => {
    await h.context.grantPermissions(['microphone'], { origin: h.service.origin });
    const page = await startTest();
    const name = (await testBox(page).getByText(/^Слушаем: /).textContent())!.replace('Слушаем: ', '');
    const warning = testBox(page).getByText(/не приходит ни звука/);
    const started = Date.now();
    await warning.waitFor({ timeout: 15_000 });
    expect(Date.now() - started).toBeGreaterThanOrEqual(2500);
    expect(await warning.textContent()).toContain(`От «${name}» не приходит ни звука — даже фонового шума.`);
    expect(await testBox(page).locator('.mic-meter-zone').textContent()).toBe('Тихо');
  });

  it('with microphone access refused the test shows the permission text', async () => {
    await h.context.clearPermissions();
    const page = await startTest();
    await testBox(page).getByRole('alert').getByText(permissionText('microphone', 'denied')).waitFor();
  });
});
