// The camera in a call between two pages through the local media room: Alice clicks the camera,
// sees herself in the preview before anything goes out, shows it, and Boris receives her VP8 in
// three layers; then she turns it off. Then she puts her room behind a blur and a picture of her
// own while Boris keeps receiving her. The browser's fake camera draws the picture; the person's
// mask comes from the shipped selfie model (how well it finds a person is segmenter.e2e.ts's).
import * as OTPAuth from 'otpauth';
import { chromium, type Browser, type Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { BORIS_MFA_SECRET } from '../../tools/stand-service/src/server.js';
import { foldCall } from './callFold';
import { control, signedInAgain, signInByMail, useHarness } from './harness';
import { solidPng } from './pictures';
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

// Longer than the page's own limits for the camera's background (the model's 30 s to load).
const PAGE_LIMIT_MS = 60_000;

const lounge = (page: Page) => page.getByRole('navigation', { name: /Каналы сервера/ }).locator('.channel-row', { has: page.locator('.channel-name', { hasText: 'Гостиная' }) });

async function joinLounge(page: Page): Promise<void> {
  await page.goto(`${h.service.origin}/channels/${GUILD}/${GENERAL}`);
  await page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
  await lounge(page).locator('.channel').first().click();
  await page.waitForFunction(() => (window as unknown as VoiceHandle).__quoval.voice.useVoice.getState().connected === true, undefined, { timeout: 30_000 });
  await foldCall(page);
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
    // A stream that brings no frame never starts playing: that reads as nothing received.
    const playing = await Promise.race([video.play().then(() => true), new Promise<boolean>((done) => setTimeout(() => done(false), 3000))]);
    if (!playing) return 0;
    await new Promise((done) => setTimeout(done, 500));
    return video.videoWidth;
  }, ALICE);

/** How many frames the page's own camera view brings in a second, read off a copy of its track. */
const ownFrames = (page: Page) =>
  page.evaluate(async () => {
    const track = (window as unknown as VoiceHandle).__quoval.voice.useVoice.getState().participants.find((person) => person.isLocal)?.cam?.getVideoTracks()[0];
    if (!track) return 0;
    const copy = track.clone();
    const reader = new (window as unknown as { MediaStreamTrackProcessor: new (init: { track: MediaStreamTrack }) => { readable: ReadableStream<VideoFrame> } }).MediaStreamTrackProcessor({ track: copy }).readable.getReader();
    let frames = 0;
    const until = performance.now() + 1000;
    while (performance.now() < until) {
      const next = await Promise.race([reader.read(), new Promise<null>((done) => setTimeout(() => done(null), 1000))]);
      if (!next || next.done) break;
      next.value.close();
      frames += 1;
    }
    void reader.cancel();
    copy.stop();
    return frames;
  });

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

  it('puts the room behind a blur in the preview, then behind an own picture, while the other page keeps receiving', { timeout: 240_000 }, async () => {
    // A retry starts from a fresh page in the call, not from what the failed try left open or stored.
    const cdp = await h.page.context().newCDPSession(h.page);
    await cdp.send('Storage.clearDataForOrigin', { origin: h.service.origin, storageTypes: 'indexeddb' });
    await cdp.detach();
    await joinLounge(h.page);
    // The processed track once the mask has sent its first frame, or the camera gone off (the mask
    // failed or could not keep up: the page says why in a toast). The page itself gives the model
    // 30 s to load and a frame 3 s to come back, so a wait past its limits is a hang.
    const firstMaskedFrame = async () => {
      await h.page.waitForFunction(
        async () => {
          const voice = (window as unknown as VoiceHandle).__quoval.voice.useVoice.getState();
          if (voice.camOn !== true) return true;
          const track = voice.participants.find((person) => person.isLocal)?.cam?.getVideoTracks()[0];
          const generator = (window as unknown as { MediaStreamTrackGenerator?: new (...args: never[]) => unknown }).MediaStreamTrackGenerator;
          if (!track || !generator || !(track instanceof generator) || track.readyState !== 'live') return false;
          const copy = track.clone();
          const reader = new (window as unknown as { MediaStreamTrackProcessor: new (init: { track: MediaStreamTrack }) => { readable: ReadableStream<VideoFrame> } }).MediaStreamTrackProcessor({ track: copy }).readable.getReader();
          const next = await Promise.race([reader.read(), new Promise<null>((done) => setTimeout(() => done(null), 1000))]);
          next?.value?.close();
          void reader.cancel();
          copy.stop();
          return Boolean(next && !next.done);
        },
        undefined,
        { timeout: PAGE_LIMIT_MS, polling: 250 },
      );
      const camOn = await h.page.evaluate(() => (window as unknown as VoiceHandle).__quoval.voice.useVoice.getState().camOn);
      expect(camOn, `the camera went off: ${(await h.page.locator('.toast-text').allTextContents()).join(' | ')}`).toBe(true);
    };
    // A small, slow webcam: the model and software WebGL keep up with its mask even on two loaded
    // cores, where a 720p one would rightly be stopped by the pressure rule without a graphics card.
    await h.page.evaluate(() => {
      const devices = navigator.mediaDevices;
      const open = devices.getUserMedia.bind(devices);
      devices.getUserMedia = (constraints) =>
        open(constraints?.video ? { ...constraints, video: { ...(typeof constraints.video === 'object' ? constraints.video : {}), width: { exact: 160 }, height: { exact: 90 }, frameRate: { max: 5 } } } : constraints);
    });
    await h.page.getByRole('button', { name: 'Включить камеру' }).first().click();
    const dialog = h.page.locator('.camc');
    await dialog.waitFor();
    const picker = dialog.getByRole('radiogroup', { name: 'Фон видео' });
    await picker.getByRole('radio', { name: 'Сильное размытие' }).click();
    await expect.poll(() => picker.getByRole('radio', { name: 'Сильное размытие' }).getAttribute('aria-checked')).toBe('true');
    // The preview is ready, or it failed and says why (then the ready text never comes).
    const failure = dialog.locator('.camc-failure');
    await dialog.getByText('Пока вы не нажали «Показать», камера в комнату не идёт.').or(failure).waitFor({ timeout: PAGE_LIMIT_MS });
    expect(await failure.count(), `the preview failed: ${await failure.textContent().catch(() => '')}`).toBe(0);
    await dialog.getByText('Камера готова. Точная маска.').waitFor({ state: 'attached' });
    expect(await cameraTrack(ALICE)).toBeNull();
    await themeShots(h.page, 'camera-picker-wide');
    await h.page.setViewportSize({ width: 420, height: 820 });
    await themeShots(h.page, 'camera-picker-narrow');
    await h.page.setViewportSize({ width: 1280, height: 800 });

    await dialog.getByRole('button', { name: 'Показать' }).click();
    await dialog.waitFor({ state: 'detached' });
    await expect.poll(async () => (await cameraTrack(ALICE))?.codec, { timeout: 30_000 }).toBe('VP8');
    await firstMaskedFrame();
    await expect.poll(() => ownFrames(h.page), { timeout: 20_000 }).toBeGreaterThan(0);
    await expect.poll(() => receivedWidth(boris), { timeout: 30_000 }).toBeGreaterThan(0);

    // An own picture, added in the camera settings while the camera runs.
    await h.page.evaluate(() => (window as unknown as { __quoval: { store: { openSettings(section: string): void } } }).__quoval.store.openSettings('camera'));
    const settings = h.page.getByRole('dialog', { name: 'Настройки' });
    const section = settings.locator('.set-section', { has: h.page.getByRole('heading', { name: 'Фон видео' }) });
    await section.scrollIntoViewIfNeeded();
    await section.locator('input[type="file"]').setInputFiles({ name: 'стена.png', mimeType: 'image/png', buffer: solidPng(640, 360, [40, 120, 90]) });
    await expect.poll(() => section.locator('.bgp-status').textContent(), { timeout: 20_000 }).toBe('Свой фон добавлен и выбран.');
    await expect.poll(() => section.getByRole('radio', { name: 'Свой фон 1' }).getAttribute('aria-checked')).toBe('true');
    await expect.poll(() => h.page.evaluate(() => (window as unknown as VoiceHandle).__quoval.voice.useVoice.getState().camBackground)).toMatchObject({ вид: 'свой' });
    // A new background puts a new processor on the camera: the masked track follows once it runs.
    await firstMaskedFrame();
    await expect.poll(() => ownFrames(h.page), { timeout: 20_000 }).toBeGreaterThan(0);
    await expect.poll(() => receivedWidth(boris), { timeout: 30_000 }).toBeGreaterThan(0);
    // A scene of the catalogue, painted on the device, replaces the own picture on the live camera.
    await section.getByRole('radio', { name: 'Ночной город' }).click();
    await expect.poll(() => h.page.evaluate(() => (window as unknown as VoiceHandle).__quoval.voice.useVoice.getState().camBackground)).toEqual({ вид: 'фото', id: 'tokyo' });
    await expect.poll(() => ownFrames(h.page), { timeout: 20_000 }).toBeGreaterThan(0);
    await firstMaskedFrame();
    await h.page.keyboard.press('Escape');
    await settings.waitFor({ state: 'detached' });

    await h.page.getByRole('button', { name: 'Выключить камеру' }).first().click();
    await expect.poll(() => cameraTrack(ALICE), { timeout: 20_000 }).toBeNull();
    await expect.poll(() => boris.evaluate((alice) => (window as unknown as VoiceHandle).__quoval.voice.useVoice.getState().participants.find((person) => person.identity === alice)?.camOn, ALICE), { timeout: 20_000 }).toBe(false);

    // The pictures of the settings' picker once the camera is off: redrawing the page in two themes
    // beside a running mask is load the test makes, which the pressure rule would rightly answer.
    await h.page.evaluate(() => (window as unknown as { __quoval: { store: { openSettings(section: string): void } } }).__quoval.store.openSettings('camera'));
    await section.scrollIntoViewIfNeeded();
    await themeShots(h.page, 'camera-settings-scene');
    await h.page.setViewportSize({ width: 420, height: 820 });
    await section.scrollIntoViewIfNeeded();
    await themeShots(h.page, 'camera-settings-picker-narrow');
    await h.page.setViewportSize({ width: 1280, height: 800 });
    // Escape at the phone size goes back a page; the close button closes at any size.
    await settings.getByRole('button', { name: 'Закрыть', exact: true }).click();
    await settings.waitFor({ state: 'detached' });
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
