// The camera in a call between two pages through the local media room: Alice clicks the camera,
// sees herself in the preview before anything goes out, shows it, and Boris receives her VP8 in
// three layers; then she turns it off. The browser's fake camera draws the picture.
import * as OTPAuth from 'otpauth';
import { chromium, type Browser, type Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { BORIS_MFA_SECRET } from '../../tools/stand-service/src/server.js';
import { control, signedInAgain, signInByMail, useHarness } from './harness';
import { roomAdmin, startStandRoom, type StandRoom } from './standRoom';
import { themeShots } from './themeShots';

const ALICE = '76561198000000001';
const GUILD = '910000000000000001';
const GENERAL = '912000000000000001';
const LOUNGE = '912000000000000004';
const ROOM = `ch_${LOUNGE}`;

const FAKE_MEDIA = [
  '--use-fake-ui-for-media-stream',
  '--use-fake-device-for-media-stream',
  '--autoplay-policy=no-user-gesture-required',
  // The room cannot resolve the browser's mDNS names for its host candidates.
  '--disable-features=WebRtcHideLocalIpsWithMdns',
];
const h = useHarness(FAKE_MEDIA);

interface TrackState {
  sid: string;
  source: string;
  codec?: string | null;
  layers?: { quality: string; width: number; height: number }[];
}
type VoiceHandle = { __quoval: { voice: { useVoice: { getState(): Record<string, unknown> & { participants: { identity: string; camOn: boolean; cam?: MediaStream | null; isLocal: boolean }[] }; setState(patch: Record<string, unknown>): void } } } };

let room: StandRoom;
let otherBrowser: Browser;

beforeAll(async () => {
  room = await startStandRoom();
});
afterAll(async () => {
  await otherBrowser?.close();
  room?.process.kill();
});

const cameraTrack = async (identity: string): Promise<TrackState | null> => {
  const state = await roomAdmin<{ rooms: { name: string; participants: { identity: string; tracks: TrackState[] }[] }[] }>(room, '/state');
  const person = state.rooms.find((entry) => entry.name === ROOM)?.participants.find((entry) => entry.identity === identity);
  return person?.tracks.find((track) => track.source === 'camera') ?? null;
};

const lounge = (page: Page) => page.getByRole('navigation', { name: /Каналы сервера/ }).locator('.channel-row', { has: page.locator('.channel-name', { hasText: 'Гостиная' }) });

async function joinLounge(page: Page): Promise<void> {
  await page.goto(`${h.service.origin}/channels/${GUILD}/${GENERAL}`);
  await page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
  await lounge(page).locator('.channel').first().click();
  await page.waitForFunction(() => (window as unknown as VoiceHandle).__quoval.voice.useVoice.getState().connected === true, undefined, { timeout: 30_000 });
  const overlay = page.locator('.dc-overlay');
  await overlay.waitFor({ timeout: 20_000 });
  await overlay.getByRole('button', { name: 'Свернуть звонок' }).click();
  await overlay.waitFor({ state: 'detached' });
}

async function borisPage(): Promise<Page> {
  otherBrowser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', ...FAKE_MEDIA] });
  const page = await otherBrowser.newPage({ viewport: { width: 1280, height: 800 } });
  await page.goto(`${h.service.origin}/login`);
  await signInByMail(page, 'boris', 'пароль-бориса');
  await page.getByLabel('Код из приложения').fill(new OTPAuth.TOTP({ secret: OTPAuth.Secret.fromBase32(BORIS_MFA_SECRET) }).generate());
  await page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
  return page;
}

/** The width of the picture the page receives of Alice's camera, once a video element plays it. */
const receivedWidth = (page: Page) =>
  page.evaluate(async (alice) => {
    const cam = (window as unknown as VoiceHandle).__quoval.voice.useVoice.getState().participants.find((person) => person.identity === alice)?.cam;
    if (!cam) return 0;
    const video = document.createElement('video');
    video.muted = true;
    video.srcObject = cam;
    await video.play();
    await new Promise((done) => setTimeout(done, 500));
    return video.videoWidth;
  }, ALICE);

describe('the camera in a call between two pages', () => {
  let boris: Page;

  beforeAll(async () => {
    await h.page.setViewportSize({ width: 1280, height: 800 });
    await signedInAgain(h);
    await h.page.locator('main[data-app="quorin"]').waitFor();
    await control(h.service, 'seed', {});
    await control(h.service, 'config', { voiceRoom: { url: room.ws, apiKey: room.apiKey, apiSecret: room.apiSecret }, voiceDtx: false });
    boris = await borisPage();
    await joinLounge(h.page);
    await joinLounge(boris);
  });

  it('previews before anything goes out, then publishes VP8 in three layers that the other page receives, and stops', async () => {
    await h.page.getByRole('button', { name: 'Включить камеру' }).first().click();
    const dialog = h.page.locator('.camc');
    await dialog.waitFor();
    const show = dialog.getByRole('button', { name: 'Показать' });
    await dialog.getByText('Пока вы не нажали «Показать», камера в комнату не идёт.').waitFor({ timeout: 20_000 });
    expect(await show.isEnabled()).toBe(true);
    expect(await dialog.locator('video').evaluate((video: HTMLVideoElement) => video.videoWidth)).toBeGreaterThan(0);
    expect(await cameraTrack(ALICE)).toBeNull();
    await themeShots(h.page, 'camera-preview-wide');
    await h.page.setViewportSize({ width: 420, height: 820 });
    await themeShots(h.page, 'camera-preview-narrow');
    await h.page.setViewportSize({ width: 1280, height: 800 });
    expect(await cameraTrack(ALICE)).toBeNull();

    await show.click();
    await dialog.waitFor({ state: 'detached' });
    await expect.poll(async () => (await cameraTrack(ALICE))?.codec, { timeout: 30_000 }).toBe('VP8');
    await expect
      .poll(async () => (await cameraTrack(ALICE))?.layers?.map((layer) => [layer.width, layer.height]), { timeout: 20_000 })
      .toEqual([
        [320, 180],
        [640, 360],
        [1280, 720],
      ]);
    await expect.poll(() => h.page.evaluate(() => (window as unknown as VoiceHandle).__quoval.voice.useVoice.getState().camOn)).toBe(true);
    // The own view is the published track.
    expect(await h.page.evaluate(() => (window as unknown as VoiceHandle).__quoval.voice.useVoice.getState().participants.find((person) => person.isLocal)?.cam?.getVideoTracks()[0]?.readyState)).toBe('live');
    await expect.poll(() => receivedWidth(boris), { timeout: 30_000 }).toBeGreaterThan(0);

    await h.page.getByRole('button', { name: 'Выключить камеру' }).first().click();
    await expect.poll(() => cameraTrack(ALICE), { timeout: 20_000 }).toBeNull();
    await expect.poll(() => boris.evaluate((alice) => (window as unknown as VoiceHandle).__quoval.voice.useVoice.getState().participants.find((person) => person.identity === alice)?.camOn, ALICE), { timeout: 20_000 }).toBe(false);
  });

  it('tells the user when the call found the microphone blocked, until put off', async () => {
    await h.page.evaluate(() => (window as unknown as VoiceHandle).__quoval.voice.useVoice.setState({ micBlocked: true }));
    const notice = h.page.locator('.mic-blocked');
    await notice.getByText('Нет доступа к микрофону').waitFor();
    await themeShots(h.page, 'mic-blocked');
    await notice.getByRole('button', { name: 'Позже' }).click();
    await notice.waitFor({ state: 'detached' });
    expect(await h.page.evaluate(() => (window as unknown as VoiceHandle).__quoval.voice.useVoice.getState().micBlocked)).toBe(false);
  });
});
