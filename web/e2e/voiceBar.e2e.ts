// The voice bar and the user panel at the default window size (1200×820) in a call joined without a
// microphone: one toast says so, nothing of the bar is cut off at the panel's edge, its
// listen-only badge keeps to one line, the user's name shows whole; a picture of it in both themes.
import { mkdirSync } from 'node:fs';
import { resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { signedInWithRoom } from './callStand';
import { foldCall } from './callFold';
import { useHarness } from './harness';
import { startStandRoom, type StandRoom } from './standRoom';

const GUILD = '910000000000000001';
const GENERAL = '912000000000000001';
const SHOTS = resolve(__dirname, '../../build/shots');

const h = useHarness(['--autoplay-policy=no-user-gesture-required']);
let room: StandRoom;

beforeAll(async () => {
  room = await startStandRoom();
});
afterAll(() => room?.process.kill());

// No microphone on this machine: every capture of one is refused as a device that is not there.
const NO_MICROPHONE = () => {
  const devices = navigator.mediaDevices;
  const capture = devices.getUserMedia.bind(devices);
  devices.getUserMedia = (constraints?: MediaStreamConstraints) => (constraints?.audio ? Promise.reject(new DOMException('Requested device not found', 'NotFoundError')) : capture(constraints));
};

/** What of the bar and the panel does not fit: elements past the panel's edge, wrapped lines, cut names. */
const misfits = () =>
  h.page.evaluate(() => {
    const bar = document.querySelector('.voice-bar')!;
    const edge = bar.getBoundingClientRect().right;
    const out: string[] = [];
    for (const element of bar.querySelectorAll<HTMLElement>('button, .voice-listen-only')) {
      const box = element.getBoundingClientRect();
      if (box.width > 0 && box.right > edge + 0.5) out.push(`${element.getAttribute('aria-label') ?? element.className} ends at ${box.right} past ${edge}`);
    }
    const lines = (element: Element) => {
      const range = document.createRange();
      range.selectNodeContents(element);
      return new Set([...range.getClientRects()].map((rect) => Math.round(rect.top))).size;
    };
    const badge = bar.querySelector('.voice-listen-only');
    if (!badge) out.push('no listen-only badge');
    else if (lines(badge) > 1) out.push(`the listen-only badge wraps onto ${lines(badge)} lines`);
    const name = document.querySelector<HTMLElement>('.user-panel .app-shell-user')!;
    if (name.scrollWidth > name.clientWidth) out.push(`the user's name «${name.textContent}» is cut: ${name.scrollWidth} px in ${name.clientWidth} px`);
    return out;
  });

describe('the voice bar at 1200×820', () => {
  it('joined without a microphone: one toast says so, and nothing of the bar or the panel is cut off, in both themes', async () => {
    const { page } = h;
    await page.setViewportSize({ width: 1200, height: 820 });
    await page.addInitScript(NO_MICROPHONE);
    await signedInWithRoom(h, room);
    await page.goto(`${h.service.origin}/channels/${GUILD}/${GENERAL}`);
    await page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
    const lounge = page.getByRole('navigation', { name: /Каналы сервера/ }).locator('.channel-row', { has: page.locator('.channel-name', { hasText: 'Гостиная' }) });
    await lounge.locator('.channel').first().click();
    await foldCall(page, 30_000);
    await page.locator('.voice-bar .voice-listen-only').waitFor({ timeout: 30_000 });

    const micToasts = page.locator('.toast', { hasText: /микрофон|только слушать/i });
    await micToasts.first().waitFor();
    // A second toast came at once after the join's own; a few seconds show that none follows.
    await page.waitForTimeout(3000);
    expect(await micToasts.allTextContents()).toEqual([expect.stringContaining('Вы вошли только слушать')]);

    mkdirSync(SHOTS, { recursive: true });
    for (const theme of ['ash', 'light']) {
      await page.evaluate((value) => document.documentElement.setAttribute('data-тема', value), theme);
      await page.mouse.move(600, 400);
      await page.waitForTimeout(300);
      const bar = (await page.locator('.voice-bar').boundingBox())!;
      const panel = (await page.locator('.user-panel').boundingBox())!;
      await page.screenshot({ path: `${SHOTS}/voice-bar-1200x820-${theme}.png`, clip: { x: 0, y: bar.y - 60, width: panel.x + panel.width + 40, height: panel.y + panel.height - bar.y + 60 } });
      expect(await misfits(), theme).toEqual([]);
    }
  });
});
