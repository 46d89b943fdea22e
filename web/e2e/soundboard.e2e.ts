// The soundboard between two pages in one call, through the local media room: every built-in sound
// renders within its length; Alice plays one from the call's panel and Boris's page sounds it and
// shows her bubble; with the stand's sound files hanging and the page unable to cancel their
// streams, the plays that follow still sound once those downloads are given up.
import * as OTPAuth from 'otpauth';
import type { BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { BORIS_MFA_SECRET } from '../../tools/stand-service/src/server.js';
import { BUILTIN_SOUNDS } from '../src/shared/vocabularies';
import { foldCall } from './callFold';
import { control, journeyContext, signedInAgain, signInByMail, useHarness } from './harness';
import { startStandRoom, type StandRoom } from './standRoom';
import { themeShots } from './themeShots';

const GUILD = '910000000000000001';
const CINEMA = '910000000000000002';
const GENERAL = '912000000000000001';

const MEDIA = ['--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream', '--autoplay-policy=no-user-gesture-required', '--disable-features=WebRtcHideLocalIpsWithMdns'];
const h = useHarness(MEDIA);

/** Counts every buffer the page starts, with its length and loudest sample, and every sound download; lets a test make stream cancels hang. */
const PROBES = () => {
  const w = window as unknown as { __starts: { duration: number; peak: number }[]; __stuckCancels: boolean; __downloads: number };
  w.__starts = [];
  w.__stuckCancels = false;
  w.__downloads = 0;
  const fetchAny = window.fetch;
  window.fetch = function (this: unknown, ...args: Parameters<typeof fetch>) {
    if (String(args[0]).includes('/uploads/sb/')) w.__downloads += 1;
    return fetchAny.apply(this, args);
  } as typeof fetch;
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (this: AudioBufferSourceNode, ...args: Parameters<AudioBufferSourceNode['start']>) {
    const data = this.buffer?.getChannelData(0);
    let peak = 0;
    for (let i = 0; data && i < data.length; i += 7) peak = Math.max(peak, Math.abs(data[i]));
    if (this.buffer) w.__starts.push({ duration: this.buffer.duration, peak });
    return start.apply(this, args);
  };
  const cancel = ReadableStreamDefaultReader.prototype.cancel;
  ReadableStreamDefaultReader.prototype.cancel = function (this: ReadableStreamDefaultReader, reason?: unknown) {
    return w.__stuckCancels ? new Promise<void>(() => undefined) : cancel.call(this, reason);
  };
};

type Handle = { __quoval: { voice: { useVoice: { getState(): { connected: boolean } } }; soundboard: { renderBuiltin(id: string): Promise<AudioBuffer | null> } }; __starts: { duration: number; peak: number }[]; __stuckCancels: boolean; __downloads: number };

let room: StandRoom;
let borisContext: BrowserContext | undefined;

const lounge = (page: Page) => page.getByRole('navigation', { name: /Каналы сервера/ }).locator('.channel-row', { has: page.locator('.channel-name', { hasText: 'Гостиная' }) });

async function joinLounge(page: Page): Promise<void> {
  await page.goto(`${h.service.origin}/channels/${GUILD}/${GENERAL}`);
  await page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
  await lounge(page).locator('.channel').first().click();
  await page.waitForFunction(() => (window as unknown as Handle).__quoval.voice.useVoice.getState().connected === true, undefined, { timeout: 30_000 });
  await foldCall(page);
}

/** Boris in a context of his own in the worker's browser: nothing of Alice's is shared but the sound device. */
async function borisPage(): Promise<Page> {
  borisContext = await journeyContext(MEDIA);
  const page = await borisContext.newPage();
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.addInitScript(PROBES);
  await page.goto(`${h.service.origin}/login`);
  await signInByMail(page, 'boris', 'пароль-бориса');
  await page.getByLabel('Код из приложения').fill(new OTPAuth.TOTP({ secret: OTPAuth.Secret.fromBase32(BORIS_MFA_SECRET) }).generate());
  await page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
  return page;
}

const starts = (page: Page) => page.evaluate(() => (window as unknown as Handle).__starts);
const downloads = (page: Page) => page.evaluate(() => (window as unknown as Handle).__downloads);
/** Buffers started since `from` that last about `seconds` and are not silent. */
const startedLike = async (page: Page, from: number, seconds: number) => (await starts(page)).slice(from).filter((item) => Math.abs(item.duration - seconds) < 0.08 && item.peak > 0.01).length;

/** Boris asks the service to play a sound, waiting out the play rates. */
async function borisPlays(page: Page, body: Record<string, string>): Promise<void> {
  await expect
    .poll(() => page.evaluate(async (sent) => (await fetch('/api/voice/soundboard/play', { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(sent) })).status, body), { timeout: 20_000, interval: 500 })
    .toBe(200);
}

beforeAll(async () => {
  room = await startStandRoom();
});
afterAll(async () => {
  await borisContext?.close();
  room?.process.kill();
});

describe('the soundboard in a call', () => {
  let boris: Page;

  beforeAll(async () => {
    await h.page.setViewportSize({ width: 1280, height: 800 });
    await h.context.addInitScript(PROBES);
    await signedInAgain(h);
    await control(h.service, 'seed', {});
    await control(h.service, 'config', { voiceRoom: { url: room.ws, apiKey: room.apiKey, apiSecret: room.apiSecret }, voiceDtx: false });
    boris = await borisPage();
    await joinLounge(h.page);
    await joinLounge(boris);
  });

  it('renders every built-in sound in an offline context, audible and ended within its length', async () => {
    const rendered = await h.page.evaluate(async (ids) => {
      const out: { id: string; length: number; peak: number; tail: number }[] = [];
      for (const id of ids) {
        const buffer = await (window as unknown as Handle).__quoval.soundboard.renderBuiltin(id);
        const data = buffer?.getChannelData(0) ?? new Float32Array();
        const peakOf = (from: number) => data.subarray(from).reduce((top, value) => Math.max(top, Math.abs(value)), 0);
        out.push({ id, length: buffer?.length ?? 0, peak: peakOf(0), tail: peakOf(data.length - 240) });
      }
      return out;
    }, BUILTIN_SOUNDS.map((sound) => sound.id));
    for (const [index, sound] of BUILTIN_SOUNDS.entries()) {
      const { id, length, peak, tail } = rendered[index];
      expect({ id, length }).toEqual({ id: sound.id, length: Math.round((sound.durationMs / 1000) * 48_000) });
      expect(peak, id).toBeGreaterThan(0.005);
      expect(tail, id).toBeLessThan(0.01);
    }
  });

  it('a play from the panel reaches the other page, which sounds it and shows whose it was', async () => {
    const before = (await starts(boris)).length;
    await h.page.locator('button[data-ctl="soundboard"]').first().click();
    const panel = h.page.getByRole('dialog', { name: 'Звуковая панель' });
    await panel.getByRole('region', { name: 'Северный клуб' }).getByRole('button', { name: /Гонг/ }).waitFor({ timeout: 20_000 });
    await panel.getByRole('region', { name: 'Кино по пятницам' }).getByRole('button', { name: /Шорох/ }).waitFor();
    await themeShots(h.page, 'soundboard-panel');
    await h.page.setViewportSize({ width: 400, height: 780 });
    await themeShots(h.page, 'soundboard-sheet');
    await h.page.setViewportSize({ width: 1280, height: 800 });
    await panel.getByRole('button', { name: /Кря/ }).click();
    await expect.poll(() => startedLike(boris, before, 0.7), { timeout: 20_000 }).toBe(1);
    await boris.getByRole('img', { name: 'Звук «Кря»' }).waitFor({ timeout: 10_000 });
    // The pause after a play reads as a pause; a press inside it is the refusal.
    await panel.getByRole('status').getByText(/^Звук отправлен\. Следующий — через \d с\.$/).waitFor();
    await panel.getByRole('button', { name: /Кря/ }).click();
    await panel.getByRole('status').getByText(/^Слишком часто\. Можно снова через \d с\.$/).waitFor();
    await h.page.keyboard.press('Escape');
    await panel.waitFor({ state: 'detached' });
  });

  it('downloads that never end and cannot be cancelled free their slots, so later plays still sound', async () => {
    await control(h.service, 'config', { soundboardHang: true });
    await h.page.evaluate(() => ((window as unknown as Handle).__stuckCancels = true));
    const before = (await starts(h.page)).length;
    const asked = await downloads(h.page);
    await borisPlays(boris, { soundId: 's-fanfare' });
    await borisPlays(boris, { soundId: 's-gong' });
    await borisPlays(boris, { soundId: 's-rustle', sourceGuildId: CINEMA });
    // All three are asked for while the files hang, however late the last play reaches the page.
    await expect.poll(() => downloads(h.page), { timeout: 20_000 }).toBeGreaterThanOrEqual(asked + 3);
    await control(h.service, 'config', { soundboardHang: false });
    await borisPlays(boris, { soundId: 's-gong' });
    await expect.poll(() => startedLike(h.page, before, 2.0), { timeout: 20_000 }).toBe(1);
    await borisPlays(boris, { soundId: 's-fanfare' });
    await expect.poll(() => startedLike(h.page, before, 1.4), { timeout: 20_000 }).toBe(1);
  });
});
