// A share someone else shows in the user's call, as the stage draws it in a real browser: floating
// in its corner with the live label and the picture's size, full screen with the quality choice, and
// hidden with the way back; pictures in both themes, wide and narrow, in build/shots/.
import { mkdir } from 'node:fs/promises';
import { resolve } from 'node:path';
import { beforeEach, describe, expect, it } from 'vitest';
import { control, signedInAgain, useHarness } from './harness';

const h = useHarness();
const SHOTS = resolve(__dirname, '../../build/shots');
const GENERAL = '/channels/910000000000000001/912000000000000001';
const SIZES = [
  { name: 'wide', width: 1280, height: 800 },
  { name: 'narrow', width: 600, height: 900 },
];

type Settable = { setState(patch: Record<string, unknown>): void };
type Handle = { __quoval: { voice: { useVoice: Settable }; store: { useApp: Settable } } };

/** The user sits in a call where Boris shares a moving 1280×720 picture drawn on a canvas. */
async function borisShares(): Promise<void> {
  await h.page.evaluate(() => {
    const canvas = document.createElement('canvas');
    canvas.width = 1280;
    canvas.height = 720;
    const context = canvas.getContext('2d')!;
    let frame = 0;
    setInterval(() => {
      frame += 1;
      const gradient = context.createLinearGradient(0, 0, 1280, 720);
      gradient.addColorStop(0, '#1d3557');
      gradient.addColorStop(1, '#457b9d');
      context.fillStyle = gradient;
      context.fillRect(0, 0, 1280, 720);
      context.fillStyle = '#f1faee';
      context.font = 'bold 64px sans-serif';
      context.fillText('Слайд 3: планы на квартал', 80, 200);
      context.fillRect(80 + ((frame * 8) % 1000), 500, 120, 40);
    }, 33);
    const stream = canvas.captureStream(30);
    const participant = (identity: string, name: string, extra: Record<string, unknown>) => ({
      identity,
      name,
      speaking: false,
      muted: false,
      sharingScreen: false,
      camOn: false,
      volume: 1,
      volumeBlocked: null,
      isLocal: false,
      ...extra,
    });
    (window as unknown as Handle).__quoval.voice.useVoice.setState({
      connected: true,
      channelId: '913000000000000001',
      channelName: 'Кинозал',
      kind: 'channel',
      guildId: '910000000000000001',
      participants: [participant('76561198000000001', 'Алиса', { isLocal: true }), participant('76561198000000002', 'Борис', { sharingScreen: true, screen: stream, screenAudio: 'live' })],
    });
    // The call's people as the service lists them, for the strip under a share in full screen.
    const person = (id: string, name: string, extra: Record<string, unknown>) => ({ id, name, muted: false, deafened: false, sharing: false, cam: false, srvMuted: false, srvDeafened: false, ...extra });
    (window as unknown as Handle).__quoval.store.useApp.setState({
      voiceStates: {
        '913000000000000001': [person('76561198000000001', 'Алиса', { muted: true }), person('76561198000000002', 'Борис', { sharing: true }), person('76561198000000003', 'Вера Длинная-Фамилия', { deafened: true })],
      },
    });
  });
}

async function inBothThemes(file: string): Promise<void> {
  for (const theme of ['ash', 'light']) {
    await h.page.evaluate((value) => document.documentElement.setAttribute('data-тема', value), theme);
    await h.page.waitForTimeout(300);
    await h.page.screenshot({ path: `${SHOTS}/${file}-${theme}.png` });
  }
}

beforeEach(async () => {
  await mkdir(SHOTS, { recursive: true });
});

describe('watching a share in the stage', () => {
  it.each(SIZES)('floats, goes full screen and hides, $name', async ({ name, ...size }) => {
    await h.page.setViewportSize(size);
    await signedInAgain(h);
    await h.page.locator('main[data-app="quorin"]').waitFor();
    await control(h.service, 'seed', {});
    await h.page.goto(`${h.service.origin}${GENERAL}`);
    await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
    await borisShares();
    const stage = h.page.locator('.ss-stage');
    await stage.waitFor();
    await expect.poll(() => stage.locator('.ss-meta').textContent()).toMatch(/^720p · \d+ к\/сВ ЭФИРЕ$/);
    expect(await stage.locator('video').evaluate((video: HTMLVideoElement) => video.videoWidth)).toBe(1280);
    await inBothThemes(`screen-pip-${name}`);

    await h.page.getByRole('button', { name: 'Развернуть показ' }).click();
    await h.page.getByRole('radiogroup', { name: 'Качество приёма' }).waitFor();
    await inBothThemes(`screen-full-${name}`);
    await h.page.getByRole('radio', { name: 'Сниженное' }).click();
    await expect.poll(() => h.page.getByRole('radio', { name: 'Сниженное' }).getAttribute('aria-checked')).toBe('true');

    await h.page.getByRole('button', { name: 'Свернуть показ' }).click();
    await h.page.getByRole('button', { name: 'Скрыть показ и его звук' }).click();
    await h.page.getByRole('button', { name: 'Вернуть показ экрана и его звук' }).waitFor();
    await expect.poll(() => stage.isVisible()).toBe(false);
    await h.page.screenshot({ path: `${SHOTS}/screen-hidden-${name}.png` });
  });
});
