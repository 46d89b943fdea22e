// A browser share between two pages in one call, through the local media room: Alice clicks
// "Показать экран", the browser's picker is faked, and the room forwards what her page publishes
// to Boris, who watches it in the stage and turns its quality down. The browser here reports no
// way to keep the call out of captured sound, so a whole screen's sound is dropped and a tab's kept.
import * as OTPAuth from 'otpauth';
import type { BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it, onTestFinished } from 'vitest';
import { BORIS_MFA_SECRET } from '../../tools/stand-service/src/server.js';
import { foldCall } from './callFold';
import { control, journeyContext, signedInAgain, signInByMail, useHarness } from './harness';
import { roomAdmin, startStandRoom, type StandRoom } from './standRoom';

const ALICE = '76561198000000001';
const BORIS = '76561198000000002';
const GUILD = '910000000000000001';
const GENERAL = '912000000000000001';
const LOUNGE = '912000000000000004';
const ROOM = `ch_${LOUNGE}`;

const fakeMedia = (surface: 'monitor' | 'browser') => [
  '--use-fake-ui-for-media-stream',
  `--use-fake-device-for-media-stream=display-media-type=${surface}`,
  '--autoplay-policy=no-user-gesture-required',
  // The room cannot resolve the browser's mDNS names for its host candidates.
  '--disable-features=WebRtcHideLocalIpsWithMdns',
];
const h = useHarness(fakeMedia('monitor'));

/**
 * This browser cannot keep the call out of what it captures, and the fake picker's screen is a
 * 1920×1080 one: the fake device would otherwise scale itself to whatever size is asked.
 */
const FAKE_PICKER = () => {
  const devices = navigator.mediaDevices;
  const supported = devices.getSupportedConstraints.bind(devices);
  devices.getSupportedConstraints = () => ({ ...supported(), restrictOwnAudio: false }) as MediaTrackSupportedConstraints;
  const pick = devices.getDisplayMedia.bind(devices);
  devices.getDisplayMedia = (options?: DisplayMediaStreamOptions) => {
    const video = typeof options?.video === 'object' ? options.video : {};
    return pick({ ...options, video: { ...video, width: { max: 1920 }, height: { max: 1080 } } });
  };
};

interface LayerState {
  quality: string;
  width: number;
  height: number;
  packets: number;
}
interface TrackState {
  sid: string;
  source: string;
  codec?: string | null;
  layers?: LayerState[];
}
interface ParticipantState {
  identity: string;
  tracks: TrackState[];
  subscriptions: { trackSid: string; quality?: string; layer?: string }[];
}

let room: StandRoom;
let borisContext: BrowserContext | undefined;
const aliceSaid: string[] = [];

beforeAll(async () => {
  room = await startStandRoom();
});
afterAll(async () => {
  await borisContext?.close();
  room?.process.kill();
});

const roomParticipants = async (): Promise<ParticipantState[]> =>
  (await roomAdmin<{ rooms: { name: string; participants: ParticipantState[] }[] }>(room, '/state')).rooms.find((entry) => entry.name === ROOM)?.participants ?? [];
const participant = async (identity: string) => (await roomParticipants()).find((entry) => entry.identity === identity) ?? null;
const sources = async (identity: string) => (await participant(identity))?.tracks.map((track) => track.source) ?? [];
const screenTrack = async (identity: string) => (await participant(identity))?.tracks.find((track) => track.source === 'screen_share') ?? null;

const lounge = (page: Page) => page.getByRole('navigation', { name: /Каналы сервера/ }).locator('.channel-row', { has: page.locator('.channel-name', { hasText: 'Гостиная' }) });

type VoiceHandle = { __quoval: { voice: { useVoice: { getState(): Record<string, unknown> & { stopScreenShare(): Promise<void> }; setState(patch: Record<string, unknown>): void } } } };

async function joinLounge(page: Page): Promise<void> {
  await page.goto(`${h.service.origin}/channels/${GUILD}/${GENERAL}`);
  await page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
  await lounge(page).locator('.channel').first().click();
  await page.waitForFunction(() => (window as unknown as VoiceHandle).__quoval.voice.useVoice.getState().connected === true, undefined, { timeout: 30_000 });
  // The join opens the call over the window; folded, the voice bar and the floating share are in reach.
  await foldCall(page);
}

/** Stores the preset and clicks the call's share button, then the quality picker's start on it; the fake picker answers at once. */
async function share(page: Page, quality: string): Promise<void> {
  await page.evaluate((value) => (window as unknown as VoiceHandle).__quoval.voice.useVoice.setState({ screenQuality: value }), quality);
  await page.getByRole('button', { name: 'Показать экран' }).first().click();
  await page.getByRole('group', { name: 'Качество показа экрана' }).getByRole('button', { name: 'Показать' }).click();
  await expect.poll(() => page.evaluate(() => (window as unknown as VoiceHandle).__quoval.voice.useVoice.getState().screenSharing), { timeout: 30_000 }).toBe(true);
}
const stopSharing = (page: Page) => page.evaluate(() => (window as unknown as VoiceHandle).__quoval.voice.useVoice.getState().stopScreenShare());

/** Every source a participant publishes while `during` runs, polled often enough to catch a brief one. */
async function sourcesSeenDuring(identity: string, during: () => Promise<void>): Promise<Set<string>> {
  const seen = new Set<string>();
  let polling = true;
  const poll = (async () => {
    while (polling) {
      for (const source of await sources(identity)) seen.add(source);
      await new Promise((done) => setTimeout(done, 100));
    }
  })();
  try {
    await during();
  } finally {
    polling = false;
    await poll;
  }
  return seen;
}

/** Boris in a context of the worker's browser for his switches, as a journey's own pages get one. */
async function borisPage(): Promise<Page> {
  borisContext = await journeyContext(fakeMedia('browser'));
  const page = await borisContext.newPage();
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.addInitScript(FAKE_PICKER);
  await page.goto(`${h.service.origin}/login`);
  await signInByMail(page, 'boris', 'пароль-бориса');
  await page.getByLabel('Код из приложения').fill(new OTPAuth.TOTP({ secret: OTPAuth.Secret.fromBase32(BORIS_MFA_SECRET) }).generate());
  await page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
  return page;
}

describe('a browser share between two pages in a call', () => {
  let boris: Page;

  beforeAll(async () => {
    await h.page.setViewportSize({ width: 1280, height: 800 });
    await h.context.addInitScript(FAKE_PICKER);
    h.page.on('console', (message) => aliceSaid.push(message.text()));
    await signedInAgain(h);
    await h.page.locator('main[data-app="quorin"]').waitFor();
    await control(h.service, 'seed', {});
    await control(h.service, 'config', { voiceRoom: { url: room.ws, apiKey: room.apiKey, apiSecret: room.apiSecret }, voiceDtx: false });
    boris = await borisPage();
    await joinLounge(h.page);
    await joinLounge(boris);
  });

  it('a whole screen goes out in VP8 on the fitted ladder without its sound; the viewer\'s «Сниженное» asks the room for the low layer', async () => {
    onTestFinished(() => stopSharing(h.page));
    const seen = await sourcesSeenDuring(ALICE, async () => {
      await share(h.page, '1440p60');
      await expect.poll(async () => (await screenTrack(ALICE))?.codec, { timeout: 30_000 }).toBe('VP8');
    });
    expect(seen.has('screen_share_audio')).toBe(false);
    // A 1920×1080 source under "1440p60": the top step is the source's own size, and the 1280×720 step stays.
    const track = (await screenTrack(ALICE))!;
    expect(track.layers?.map((layer) => [layer.quality, layer.width, layer.height])).toEqual([
      ['low', 1280, 720],
      ['medium', 1920, 1080],
    ]);
    await expect.poll(() => h.page.evaluate(() => (window as unknown as VoiceHandle).__quoval.voice.useVoice.getState().screenAudioWhy)).toBe('monitor');
    await h.page.getByText('Показ БЕЗ звука: звук всего экрана — в приложении. Показать вкладку').waitFor({ timeout: 20_000 });
    await h.page.getByText('Звук всего экрана — в приложении', { exact: true }).waitFor();
    await h.page.getByText(/^Картинку видят все\. Этот браузер пока не умеет убирать ваш разговор из звука всего экрана/).waitFor();

    const stage = boris.locator('.ss-stage');
    await stage.waitFor({ timeout: 30_000 });
    await expect.poll(() => stage.locator('video').evaluate((video: HTMLVideoElement) => video.videoWidth), { timeout: 30_000 }).toBeGreaterThan(0);
    const subscription = async () => (await participant(BORIS))?.subscriptions.find((entry) => entry.trackSid === track.sid);
    await expect.poll(async () => (await subscription())?.quality, { timeout: 20_000 }).toBe('high');
    await boris.getByRole('button', { name: 'Развернуть показ' }).click();
    await boris.getByRole('radio', { name: 'Сниженное' }).click();
    await expect.poll(async () => (await subscription())?.quality, { timeout: 20_000 }).toBe('low');
    // The room tells the sharer that only the low step is watched now. A still screen goes out on
    // one full-size step, which the room then forwards as the best it has within the low quality.
    await expect.poll(() => aliceSaid.some((line) => /^\[показ\] dynacast: \{q:1 h:0\}/.test(line)), { timeout: 20_000 }).toBe(true);
    expect(['low', 'medium']).toContain((await subscription())?.layer);
    await boris.getByRole('button', { name: 'Свернуть показ' }).click();
    await stopSharing(h.page);
    await expect.poll(() => screenTrack(ALICE), { timeout: 20_000 }).toBeNull();
    await stage.waitFor({ state: 'detached', timeout: 20_000 });
  });

  it('a tab\'s sound is kept; the page\'s own tab never publishes its sound', async () => {
    onTestFinished(async () => {
      await boris.evaluate(() => (window as unknown as { restoreHandle?(): void }).restoreHandle?.());
      await stopSharing(boris);
    });
    // The page's own tab first: Chromium may withhold the capture handle from a capture of a tab that
    // was captured a moment before, and the page has nothing else to recognise itself by.
    const seen = await sourcesSeenDuring(BORIS, async () => {
      await share(boris, '1080p30');
      await expect.poll(() => sources(BORIS), { timeout: 30_000 }).toContain('screen_share');
      await new Promise((done) => setTimeout(done, 3000));
    });
    expect(seen.has('screen_share')).toBe(true);
    expect(seen.has('screen_share_audio')).toBe(false);
    await stopSharing(boris);
    await expect.poll(async () => (await sources(BORIS)).filter((source) => source.startsWith('screen')), { timeout: 20_000 }).toEqual([]);

    // The fake picker hands over the page's own tab; told it is another, its sound goes out.
    await boris.evaluate(() => {
      const track = MediaStreamTrack.prototype as MediaStreamTrack & { getCaptureHandle(): unknown };
      const original = track.getCaptureHandle;
      (window as unknown as { restoreHandle(): void }).restoreHandle = () => (track.getCaptureHandle = original);
      track.getCaptureHandle = () => null;
    });
    await share(boris, '1080p30');
    await expect.poll(() => sources(BORIS), { timeout: 30_000 }).toEqual(expect.arrayContaining(['screen_share', 'screen_share_audio']));
    expect(await boris.evaluate(() => (window as unknown as VoiceHandle).__quoval.voice.useVoice.getState().screenAudioWhy)).toBeNull();
  });
});
