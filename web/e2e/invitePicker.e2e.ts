// Pictures of the voice channel's invite picker for a person to look at (build/shots/), opened from
// the channel list on a wide window and in the phone layout's drawer.
import { mkdir } from 'node:fs/promises';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { control, signedInAgain, useHarness } from './harness';

const h = useHarness();
const SHOTS = resolve(__dirname, '../../build/shots');
const GENERAL = '/channels/910000000000000001/912000000000000001';
const SIZES = [
  { name: 'wide', width: 1280, height: 800 },
  { name: 'narrow', width: 600, height: 900 },
];

describe('the voice channel invite picker', () => {
  it.each(SIZES)('opens from the channel list, $name', async ({ name, ...size }) => {
    await mkdir(SHOTS, { recursive: true });
    await h.page.setViewportSize(size);
    await signedInAgain(h);
    await h.page.locator('main[data-app="quorin"]').waitFor();
    await control(h.service, 'seed', {});
    await h.page.goto(`${h.service.origin}${GENERAL}`);
    await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
    if (name === 'narrow') {
      await h.page.getByRole('button', { name: 'Меню' }).click();
      await h.page.waitForTimeout(400);
    }
    const invite = h.page.getByRole('button', { name: 'Пригласить в «Гостиная»' });
    await invite.dispatchEvent('click');
    const picker = h.page.getByRole('dialog', { name: 'Пригласить в «Гостиная»' });
    await picker.waitFor();
    expect(await picker.locator('.invite-picker-row, .invite-picker-empty').count()).toBeGreaterThan(0);
    for (const theme of ['ash', 'light']) {
      await h.page.evaluate((value) => document.documentElement.setAttribute('data-тема', value), theme);
      await h.page.waitForTimeout(300);
      await h.page.screenshot({ path: `${SHOTS}/voice-invite-${name}-${theme}.png` });
    }
    await h.page.keyboard.press('Escape');
    await picker.waitFor({ state: 'detached' });
  });
});
