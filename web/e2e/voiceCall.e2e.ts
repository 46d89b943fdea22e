// A call on the page's own engine against both stand-ins: the stand-in service grants the local
// media room, the browser's fake microphone plays a 440 Hz file into it, and a virtual participant
// in the room plays 1 kHz back. The main road: click, connect, be heard, hear, reload, leave.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer, type AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, beforeEach, describe, expect, it, onTestFinished } from 'vitest';
import { signedInWithRoom } from './callStand';
import { foldCall } from './callFold';
import { control, standRecord, useHarness } from './harness';
import type { VoiceReport } from '../src/shared/wire/voiceReport';
import { pcmWav } from '../../tools/sfx/pcmWav.mjs';
import { roomAdmin as askRoom, roomParticipant, startStandRoom, type RoomTrack, type StandRoom } from './standRoom';

const ALICE = '76561198000000001';
const GUILD = '910000000000000001';
const GENERAL = '912000000000000001';
const LOUNGE = '912000000000000004';
const ROOM = `ch_${LOUNGE}`;
const TONE_ID = 'tone-player';

const scratch = mkdtempSync(join(tmpdir(), 'quorin-voice-'));
const WAV = join(scratch, 'a440.wav');
// Ten seconds of 440 Hz at 48 kHz; the fake capture loops it.
writeFileSync(WAV, pcmWav(48_000, 480_000, (i) => Math.sin((2 * Math.PI * 440 * i) / 48_000) * 0.4 * 32767));

/** A port free now, for the media room's TLS listener that the browser must know before it starts. */
const freePort = () =>
  new Promise<number>((done, fail) => {
    const probe = createServer();
    probe.once('error', fail);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address() as AddressInfo;
      probe.close(() => done(port));
    });
  });
// A regional grant names a room server of the region's own hosts; the browser reaches it at the local room.
const REGIONAL_HOST = 'media-msk-1.quoval.ru';
const TLS_PORT = await freePort();

const h = useHarness([
  '--use-fake-ui-for-media-stream',
  '--use-fake-device-for-media-stream',
  `--use-file-for-fake-audio-capture=${WAV}`,
  '--autoplay-policy=no-user-gesture-required',
  `--host-resolver-rules=MAP ${REGIONAL_HOST} 127.0.0.1:${TLS_PORT}`,
  '--ignore-certificate-errors',
]);

let room: StandRoom;

beforeAll(async () => {
  room = await startStandRoom(['--tls-port', String(TLS_PORT)]);
  await roomAdmin('/virtual', { room: ROOM, identity: TONE_ID, toneHz: 1000 });
});

afterAll(() => {
  room?.process.kill();
  rmSync(scratch, { recursive: true, force: true });
});

const roomAdmin = <T,>(path: string, body?: unknown): Promise<T> => askRoom<T>(room, path, body);

async function ourMicrophone(inRoom = ROOM): Promise<RoomTrack | null> {
  const me = await roomParticipant(room, inRoom, ALICE);
  return me?.tracks.find((track) => track.source === 'microphone') ?? null;
}

type VoiceHandle = { voice: { useVoice: { getState(): Record<string, unknown> & { leave(options: { by: string }): Promise<void>; toggleMute(): void } } } };

const callState = () =>
  h.page.evaluate(() => {
    const state = (window as unknown as { __quoval: VoiceHandle }).__quoval.voice.useVoice.getState();
    return {
      channelId: state.channelId,
      connecting: state.connecting,
      connected: state.connected,
      joinPhases: state.joinPhases as { name: string }[],
      listenOnly: state.listenOnly,
      listenOnlyПричина: state.listenOnlyПричина,
      selfMuted: state.selfMuted,
    };
  });
const toggleMute = () => h.page.evaluate(() => (window as unknown as { __quoval: VoiceHandle }).__quoval.voice.useVoice.getState().toggleMute());
const leave = () => h.page.evaluate(() => (window as unknown as { __quoval: VoiceHandle }).__quoval.voice.useVoice.getState().leave({ by: 'button' }));

/** A statistics poll has measured the room tone's jitter buffer: the path detail names it. */
const statisticsHeardTone = () =>
  expect
    .poll(() => h.page.evaluate((tone) => new RegExp(`^буфер, ${tone}: \\d+ мс`, 'm').test(String((window as unknown as { __quoval: VoiceHandle }).__quoval.voice.useVoice.getState().pathDetail ?? '')), TONE_ID), { timeout: 30_000, interval: 1000 })
    .toBe(true);

/** The call over the whole window that a join opens. */
const overlay = () => h.page.locator('.dc-overlay');

/** Joins the lounge by a click; the call opens over the window, and is folded back unless `keepOpen`. */
async function joinLounge({ keepOpen = false } = {}): Promise<void> {
  await h.page.goto(`${h.service.origin}/channels/${GUILD}/${GENERAL}`);
  await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
  await lounge().locator('.channel').first().click();
  await expect.poll(async () => (await callState()).connected, { timeout: 30_000 }).toBe(true);
  if (keepOpen) await overlay().waitFor({ timeout: 20_000 });
  else await foldCall(h.page);
}

const published = async () => {
  const mic = await ourMicrophone();
  return mic !== null && !mic.muted && mic.receiving;
};

/** The strongest frequency an element plays, measured in the page. */
const playedHz = (identity: string) =>
  h.page.evaluate(async (who) => {
    const el = document.querySelector<HTMLAudioElement>(`audio[data-identity="${who}"]`);
    if (!el?.srcObject) return null;
    const ctx = new AudioContext();
    const analyser = ctx.createAnalyser();
    analyser.fftSize = 8192;
    ctx.createMediaStreamSource(el.srcObject as MediaStream).connect(analyser);
    await new Promise((done) => setTimeout(done, 700));
    const bins = new Float32Array(analyser.frequencyBinCount);
    analyser.getFloatFrequencyData(bins);
    await ctx.close();
    let best = 0;
    for (let i = 1; i < bins.length; i += 1) if (bins[i] > bins[best]) best = i;
    return bins[best] > -90 ? (best * ctx.sampleRate) / analyser.fftSize : null;
  }, identity);

const lounge = () => h.page.getByRole('navigation', { name: /Каналы сервера/ }).locator('.channel-row', { has: h.page.locator('.channel-name', { hasText: 'Гостиная' }) });

beforeEach(() => signedInWithRoom(h, room));

describe('a call on the page engine', () => {
  it('joins with a click, is heard at 440 Hz, plays the room 1 kHz, survives a reload and leaves within its limit, each call sending its report', async () => {
    const { page } = h;
    await control(h.service, 'voice-diag-clear', {});
    await page.goto(`${h.service.origin}/channels/${GUILD}/${GENERAL}`);
    await page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
    const seen: boolean[] = [];
    await page.exposeFunction('__noteConnecting', (connecting: boolean) => seen.push(connecting));
    await page.evaluate(() => {
      const voice = (window as unknown as { __quoval: VoiceHandle & { voice: { useVoice: { subscribe(listener: (state: { connecting: boolean }) => void): void } } } }).__quoval.voice.useVoice;
      voice.subscribe((state) => (window as unknown as { __noteConnecting(value: boolean): void }).__noteConnecting(state.connecting));
    });

    await lounge().locator('.channel').first().click();
    await expect.poll(async () => (await callState()).connected, { timeout: 30_000 }).toBe(true);
    expect(seen).toContain(true);
    expect((await callState()).joinPhases.map((phase) => phase.name)).toContain('соединение с голосовым сервером');

    await expect.poll(async () => (await ourMicrophone())?.dominantHz ?? 0, { timeout: 20_000, interval: 500 }).toBeGreaterThan(400);
    expect(Math.abs(((await ourMicrophone())?.dominantHz ?? 0) - 440)).toBeLessThan(40);

    await page.locator(`audio[data-identity="${TONE_ID}"]`).waitFor({ state: 'attached', timeout: 20_000 });
    await expect.poll(async () => (await playedHz(TONE_ID)) ?? 0, { timeout: 20_000, interval: 1000 }).toBeGreaterThan(900);
    expect(Math.abs(((await playedHz(TONE_ID)) ?? 0) - 1000)).toBeLessThan(50);
    await lounge().locator(`[data-voice-member="${ALICE}"]`).waitFor({ timeout: 20_000 });
    await statisticsHeardTone();

    await page.reload();
    await page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
    await expect.poll(async () => (await callState()).connected, { timeout: 30_000 }).toBe(true);
    await expect.poll(async () => (await ourMicrophone())?.receiving ?? false, { timeout: 20_000, interval: 500 }).toBe(true);
    await page.locator(`audio[data-identity="${TONE_ID}"]`).waitFor({ state: 'attached', timeout: 20_000 });
    await statisticsHeardTone();

    const leftInMs = await page.evaluate(async () => {
      const started = performance.now();
      await (window as unknown as { __quoval: VoiceHandle }).__quoval.voice.useVoice.getState().leave({ by: 'button' });
      return performance.now() - started;
    });
    // The store stops waiting for the close at 2500 ms; the slack is for a loaded machine.
    expect(leftInMs).toBeLessThan(4000);
    expect(await page.evaluate(() => sessionStorage.getItem('quoval_voice'))).toBeNull();
    expect(await page.locator('audio[data-identity]').count()).toBe(0);
    await expect.poll(ourMicrophone, { timeout: 10_000, interval: 500 }).toBeNull();

    // The reload ended the first call's report and the leave the second's: each call is under
    // 3 minutes, so one final report apiece, checked by the stand-in's schema and body limit.
    const kept = () => standRecord<{ by: string; bytes: number; report: VoiceReport }[]>(h.service, 'voice-diag');
    await expect.poll(async () => (await kept()).length, { timeout: 10_000, interval: 500 }).toBe(2);
    const [reloaded, left] = await kept();
    expect([reloaded.report, left.report].map(({ seq, fin, why, by }) => ({ seq, fin, why, by }))).toEqual([
      { seq: 0, fin: true, why: 'page', by: undefined },
      { seq: 0, fin: true, why: 'leave', by: 'button' },
    ]);
    expect(reloaded.report.call).not.toBe(left.report.call);
    for (const { by, bytes, report } of [reloaded, left]) {
      expect(by).toBe(ALICE);
      expect(bytes).toBeLessThanOrEqual(8192);
      // The engine's statistics fed the bank: polls of the room tone's buffer with round trips.
      expect(report.net).toMatchObject({ polls: expect.any(Number), bufMedMs: expect.any(Number), rttMedMs: expect.any(Number), streamsMax: 1, качествоЗначка: expect.any(String) });
      expect(report.net?.polls).toBeGreaterThan(0);
      expect(report.shell).toBe('web');
      expect(report.engine).toBe('chromium');
      // The microphone's echo stage ran and its summaries reached the bank.
      expect(report.aec?.sessions).toBeGreaterThanOrEqual(1);
      expect((report.aec?.stageBlocks ?? 0) + (report.aec?.passBlocks ?? 0)).toBeGreaterThan(0);
    }
  });

  it('a microphone the room stops forwarding is re-subscribed after three silent polls and plays again once packets flow', async () => {
    const lines: string[] = [];
    const note = (message: { text(): string }) => lines.push(message.text());
    h.page.on('console', note);
    await joinLounge();
    await expect.poll(async () => (await playedHz(TONE_ID)) ?? 0, { timeout: 20_000, interval: 1000 }).toBeGreaterThan(900);
    try {
      await roomAdmin('/faults', { stallForwarding: true });
      const stalled = `[голос] микрофон ${TONE_ID} стоит: пакетов 0 за три опроса — переподписка, попытка 1`;
      await expect.poll(() => lines.includes(stalled), { timeout: 45_000, interval: 500 }).toBe(true);
    } finally {
      await roomAdmin('/faults', { stallForwarding: false });
    }
    const moving = new RegExp(`^\\[голос\\] микрофон ${TONE_ID} идёт после \\d+ лечений$`);
    await expect.poll(() => lines.some((line) => moving.test(line)), { timeout: 45_000, interval: 500 }).toBe(true);
    await expect.poll(async () => (await playedHz(TONE_ID)) ?? 0, { timeout: 20_000, interval: 1000 }).toBeGreaterThan(900);
    h.page.off('console', note);
    await leave();
  });

  it('the path detail describes the connections and the buffer of the room tone, and a buffer reset rests the button', async () => {
    await joinLounge();
    await expect.poll(async () => (await playedHz(TONE_ID)) ?? 0, { timeout: 20_000, interval: 1000 }).toBeGreaterThan(900);
    const readouts = () =>
      h.page.evaluate(() => {
        const state = (window as unknown as { __quoval: VoiceHandle }).__quoval.voice.useVoice.getState();
        return { pathDetail: String(state.pathDetail ?? ''), localAddrs: state.localAddrs, bufferResetBusy: state.bufferResetBusy };
      });
    const toneBuffer = new RegExp(`^буфер, ${TONE_ID}: \\d+ мс`, 'm');
    await expect.poll(async () => toneBuffer.test((await readouts()).pathDetail), { timeout: 30_000, interval: 1000 }).toBe(true);
    const { pathDetail, localAddrs } = await readouts();
    expect(pathDetail).toMatch(/^(отправка|приём): \d+ мс/);
    expect(pathDetail).toMatch(/^звук: /m);
    expect(typeof localAddrs).toBe('string');
    await h.page.evaluate(() => (window as unknown as { __quoval: { voice: { useVoice: { getState(): { resetBuffer(): void } } } } }).__quoval.voice.useVoice.getState().resetBuffer());
    expect((await readouts()).bufferResetBusy).toBe(true);
    await expect.poll(async () => (await readouts()).bufferResetBusy, { timeout: 15_000, interval: 500 }).toBe(false);
    await leave();
  });

  it('a token without the microphone listens only by the channel; a right the room gives back ends listening with the microphone shut, and the next unmute publishes', async () => {
    const { token } = await roomAdmin<{ token: string }>('/token', { identity: ALICE, room: ROOM, canPublish: false });
    await control(h.service, 'script', { method: 'POST', path: `/api/channels/${LOUNGE}/voice-token`, times: 1, body: { url: room.ws, token } });
    await joinLounge();
    expect(await callState()).toMatchObject({ listenOnly: true, listenOnlyПричина: 'канал' });
    expect(await ourMicrophone()).toBeNull();
    await leave();

    for (const mutedFirst of [false, true]) {
      await joinLounge();
      await expect.poll(published, { timeout: 20_000, interval: 500 }).toBe(true);
      if (mutedFirst) await toggleMute();
      await roomAdmin('/permission', { room: ROOM, identity: ALICE, canPublish: false });
      await expect.poll(async () => (await callState()).listenOnlyПричина, { timeout: 10_000 }).toBe('сервер');
      await roomAdmin('/permission', { room: ROOM, identity: ALICE, canPublish: true });
      await expect.poll(async () => (await callState()).listenOnly, { timeout: 10_000 }).toBe(false);
      expect(await callState()).toMatchObject({ listenOnlyПричина: null, selfMuted: true });
      expect(await published()).toBe(false);
      await toggleMute();
      await expect.poll(published, { timeout: 20_000, interval: 500 }).toBe(true);
      expect(await callState()).toMatchObject({ listenOnly: false, selfMuted: false });
      await leave();
    }
  });

  it.each([
    ['muted', 'toggleMute'],
    ['deafened', 'toggleDeafen'],
  ])("a microphone switched while %s is heard within 1.5 s of the room's own frames once switched back", async (_state, toggle) => {
    await joinLounge();
    await expect.poll(published, { timeout: 20_000, interval: 500 }).toBe(true);
    const flip = () => h.page.evaluate((name) => (window as unknown as { __quoval: { voice: { useVoice: { getState(): Record<string, () => void> } } } }).__quoval.voice.useVoice.getState()[name](), toggle);
    await flip();
    await expect.poll(async () => (await ourMicrophone())?.muted, { timeout: 10_000 }).toBe(true);
    // The call captures the default input; the last of the fake inputs is another one.
    const other = await h.page.evaluate(async () => {
      const inputs = (await navigator.mediaDevices.enumerateDevices()).filter((device) => device.kind === 'audioinput' && device.deviceId !== 'default' && device.deviceId !== 'communications');
      return inputs.length > 1 ? inputs[inputs.length - 1].deviceId : null;
    });
    expect(other).not.toBeNull();
    // The store's switch answers once the processing stands on the new capture.
    await h.page.evaluate((id) => (window as unknown as { __quoval: { voice: { useVoice: { getState(): { setInputDevice(id: string): Promise<void> } } } } }).__quoval.voice.useVoice.getState().setInputDevice(id), other!);
    const before = (await ourMicrophone())?.frames ?? 0;
    await flip();
    // The room's decoded samples are the clock: the last look that still heard silence came within 1.5 s of the unmute.
    let silentAt = before;
    await expect
      .poll(
        async () => {
          const mic = await ourMicrophone();
          const heard = mic !== null && !mic.muted && Math.abs((mic.dominantHz ?? 0) - 440) < 40;
          if (!heard) silentAt = mic?.frames ?? silentAt;
          return heard;
        },
        { timeout: 20_000, interval: 100 },
      )
      .toBe(true);
    expect(silentAt - before).toBeLessThan(1.5 * 48_000);
    await leave();
  });

  it('a dtx grant publishes without DTX while echo cancellation runs and with it when echo cancellation is off, and a dropped signal link resumes in place', async () => {
    await control(h.service, 'config', { voiceDtx: true });
    await joinLounge();
    await expect.poll(published, { timeout: 20_000, interval: 500 }).toBe(true);
    expect((await ourMicrophone())?.dtx).toBe(false);
    await leave();
    await h.page.evaluate(() => localStorage.setItem('quoval_audio_ec', '0'));
    await control(h.service, 'voice-diag-clear', {});
    await joinLounge();
    await expect.poll(published, { timeout: 20_000, interval: 500 }).toBe(true);
    expect((await ourMicrophone())?.dtx).toBe(true);
    await roomAdmin('/drop-signal', { room: ROOM, identity: ALICE });
    await expect.poll(async () => (await ourMicrophone())?.receiving ?? false, { timeout: 20_000, interval: 500 }).toBe(true);
    expect(await callState()).toMatchObject({ connected: true, channelId: LOUNGE });
    await leave();
    // Without echo cancellation there is no echo stage, so its report has no echo object.
    const reports = () => standRecord<{ report: VoiceReport }[]>(h.service, 'voice-diag');
    await expect.poll(async () => (await reports()).length, { timeout: 10_000, interval: 500 }).toBe(1);
    const [{ report }] = await reports();
    expect(report).toMatchObject({ seq: 0, fin: true, why: 'leave', by: 'button', ec: 'off' });
    expect(report).not.toHaveProperty('aec');
  });

  it('echo cancellation turned on during a DTX call publishes the microphone again without DTX, still heard, and the meter hears the user', async () => {
    await control(h.service, 'config', { voiceDtx: true });
    await h.page.evaluate(() => localStorage.setItem('quoval_audio_ec', '0'));
    await joinLounge();
    await expect.poll(published, { timeout: 20_000, interval: 500 }).toBe(true);
    expect((await ourMicrophone())?.dtx).toBe(true);
    const micLevel = () => h.page.evaluate(() => (window as unknown as { __quoval: { voice: { useVoice: { getState(): { micLevel(): number } } } } }).__quoval.voice.useVoice.getState().micLevel());
    // The capture's gain control brings the steady test tone down to about 0.03 within seconds.
    await expect.poll(micLevel, { timeout: 10_000, interval: 250 }).toBeGreaterThan(0.02);

    await h.page.evaluate(() => (window as unknown as { __quoval: { voice: { useVoice: { getState(): { setEcPin(mode: string): void } } } } }).__quoval.voice.useVoice.getState().setEcPin('on'));
    await expect.poll(async () => (await ourMicrophone())?.dtx, { timeout: 30_000, interval: 500 }).toBe(false);
    await expect.poll(published, { timeout: 20_000, interval: 500 }).toBe(true);
    await expect.poll(async () => Math.abs(((await ourMicrophone())?.dominantHz ?? 0) - 440), { timeout: 20_000, interval: 500 }).toBeLessThan(40);
    await expect.poll(micLevel, { timeout: 10_000, interval: 250 }).toBeGreaterThan(0.02);
    expect(await callState()).toMatchObject({ connected: true, listenOnly: false });
    await leave();
  });

  it.each([
    ['DUPLICATE_IDENTITY', 'Звонок продолжается на другом устройстве'],
    ['PARTICIPANT_REMOVED', 'Вы отключены от голосового канала'],
  ])('a removal with %s ends the call with its words and no rejoin', async (reason, words) => {
    await joinLounge();
    await roomAdmin('/remove', { room: ROOM, identity: ALICE, reason });
    await h.page.getByText(words).first().waitFor({ timeout: 10_000 });
    await expect.poll(async () => (await callState()).channelId, { timeout: 10_000 }).toBeNull();
    expect(await callState()).toMatchObject({ connected: false, connecting: false });
  });

  it('a removal that allows a rejoin runs the ladder, and the next grant carries the drop', async () => {
    await joinLounge();
    const grants = () => (h.service.state as unknown as { voiceGrantBodies: { path: string; body: Record<string, unknown> }[] }).voiceGrantBodies.filter((entry) => entry.path === `/api/channels/${LOUNGE}/voice-token`);
    const before = grants().length;
    await roomAdmin('/remove', { room: ROOM, identity: ALICE, reason: 'SERVER_SHUTDOWN' });
    await expect.poll(() => grants().length, { timeout: 20_000 }).toBeGreaterThan(before);
    expect(grants().at(-1)?.body.rejoin).toBeTruthy();
    await expect.poll(async () => (await callState()).connected, { timeout: 30_000 }).toBe(true);
    await expect.poll(published, { timeout: 20_000, interval: 500 }).toBe(true);
    await leave();
  });
});

describe('the call around the page', () => {
  // Pictures for a person to look at, beside the frame's in build/shots/ (not part of the repository).
  const SHOTS = join(__dirname, '../../build/shots');
  const inBothThemes = async (file: string) => {
    for (const theme of ['ash', 'light']) {
      await h.page.evaluate((value) => document.documentElement.setAttribute('data-тема', value), theme);
      await h.page.waitForTimeout(300);
      await h.page.screenshot({ path: `${SHOTS}/${file}-${theme}.png` });
    }
  };
  // A wide window for the pictures, put back to the tests' own size afterwards.
  const wideForPictures = async () => {
    mkdirSync(SHOTS, { recursive: true });
    const viewport = h.page.viewportSize();
    onTestFinished(async () => {
      if (viewport) await h.page.setViewportSize(viewport);
    });
    await h.page.setViewportSize({ width: 1280, height: 800 });
  };

  it('a join opens the call over the window with the channel chat beside it; a phone-size window shows the dock', async () => {
    await wideForPictures();
    await joinLounge({ keepOpen: true });
    await expect.poll(() => overlay().getAttribute('aria-label')).toBe('Гостиная, 1 человек');
    await overlay().getByRole('button', { name: 'Пригласить в голосовой чат' }).waitFor();
    await overlay().getByRole('button', { name: 'Открыть чат' }).click();
    await overlay().getByRole('complementary', { name: 'Чат канала «Гостиная»' }).waitFor();
    await inBothThemes('call-overlay');
    await h.page.setViewportSize({ width: 390, height: 780 });
    const dock = h.page.locator('.mc-dock');
    await dock.waitFor();
    await inBothThemes('call-dock');
    await dock.getByRole('button', { name: 'Свернуть звонок' }).click();
    await h.page.locator('.mc-mini').waitFor();
    expect(await h.page.evaluate(() => document.documentElement.getAttribute('data-callbar'))).toBe('mini');
    await inBothThemes('call-dock-mini');
  });

  it('in a phone-size window the dock holds to talk: the room hears only the held button, hiding the page lets go, and deafened the button is off and nothing is sent', async () => {
    await wideForPictures();
    await h.page.goto(h.service.origin);
    await h.page.evaluate(() => localStorage.setItem('quoval_input_mode', 'ptt'));
    await joinLounge({ keepOpen: true });
    await h.page.setViewportSize({ width: 390, height: 780 });
    const dock = h.page.locator('.mc-dock');
    await dock.waitFor();
    const hold = dock.getByRole('button', { name: 'Говорить (удерживайте)' });
    // The closed gate sends silence: the room hears the 440 Hz microphone only while the button is held.
    const heard = async () => (await published()) && Math.abs(((await ourMicrophone())?.dominantHz ?? 0) - 440) < 40;
    await expect.poll(async () => (await ourMicrophone()) !== null, { timeout: 20_000, interval: 250 }).toBe(true);
    expect(await heard()).toBe(false);

    await hold.hover();
    await h.page.mouse.down();
    await expect.poll(heard, { timeout: 20_000, interval: 250 }).toBe(true);
    expect(await hold.textContent()).toBe('Говорите');
    // The page goes to the background with the finger still down: the button lets go.
    await h.page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      document.dispatchEvent(new Event('visibilitychange'));
      delete (document as { visibilityState?: string }).visibilityState;
    });
    await expect.poll(heard, { timeout: 20_000, interval: 250 }).toBe(false);
    expect(await hold.textContent()).toBe('Говорить');
    await h.page.mouse.up();

    await dock.locator('.mc-controls').getByRole('button', { name: 'Выключить звук' }).click();
    await expect.poll(() => hold.isDisabled()).toBe(true);
    await hold.hover();
    await h.page.mouse.down();
    // Held for three seconds while deafened, the microphone stays shut.
    await h.page.waitForTimeout(3000);
    expect(await heard()).toBe(false);
    await h.page.mouse.up();
    await inBothThemes('call-dock-ptt');
    await leave();
  });

  it('the own row speaks and mutes live, the voice bar explains its switches with a live meter, and the quick menu meters the real microphone', async () => {
    await wideForPictures();
    await joinLounge();
    const own = lounge().locator(`[data-voice-member="${ALICE}"]`);
    await lounge().locator(`[data-voice-member="${ALICE}"][data-speaking="true"]`).waitFor({ timeout: 20_000 });
    await toggleMute();
    await own.locator('.voice-sound[aria-label="Микрофон выключен"]').waitFor({ timeout: 5000 });
    await expect.poll(() => own.getAttribute('data-speaking'), { timeout: 10_000 }).toBeNull();
    await toggleMute();

    const bar = h.page.getByRole('region', { name: 'Звонок' });
    await bar.getByRole('button', { name: /^Шумодав/ }).hover();
    const meter = h.page.locator('.voice-card[data-feature="denoise"] [role="meter"][aria-label="Микрофон"]');
    await expect.poll(async () => Number(await meter.getAttribute('aria-valuenow')), { timeout: 10_000, interval: 200 }).toBeGreaterThan(0);
    await inBothThemes('voice-bar-card-wide');

    await h.page.mouse.move(900, 100);
    await h.page.locator('.voice-card').waitFor({ state: 'detached' });
    await inBothThemes('voice-bar-wide');

    await h.page.getByRole('button', { name: 'Настройки микрофона' }).click();
    const menu = h.page.getByRole('menu', { name: 'Настройки микрофона' });
    await menu.locator('[role="meter"][data-в-эфир]').waitFor({ timeout: 10_000 });
    const device = await menu.getByRole('menuitem', { name: /Устройство ввода/ }).textContent();
    expect(device).not.toMatch(/Список (закрыт браузером|устройств недоступен)/);
    await inBothThemes('quick-audio-menu-wide');
    await h.page.keyboard.press('Escape');

    // Keyboard focus shows a card at once.
    await bar.getByRole('button', { name: /короткий путь/i }).focus();
    await h.page.keyboard.press('Shift+Tab');
    await h.page.locator('.voice-card[data-feature="denoise"][data-instant]').waitFor({ timeout: 5000 });
    await h.page.keyboard.press('Tab');
    await h.page.locator('.voice-card[data-feature="shortpath"][data-instant]').waitFor({ timeout: 5000 });
    await h.page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    await h.page.locator('.voice-card').waitFor({ state: 'detached' });

    await h.page.setViewportSize({ width: 600, height: 900 });
    // A narrow window keeps the side bar in a drawer, opened from the menu button; pictured as it stands.
    const drawer = h.page.getByRole('button', { name: 'Меню' });
    await drawer.waitFor({ state: 'visible', timeout: 10_000 });
    await h.page.waitForTimeout(400);
    if (!(await bar.isVisible())) await drawer.click();
    await h.page.waitForTimeout(400);
    await inBothThemes('voice-bar-narrow');
    await leave();
    // Many steps and six pictures on a shared machine.
  }, 180_000);

  it('the screen controls of the voice bar and of the expanded call ask the share quality first, on a wide and on a narrow window', async () => {
    await wideForPictures();
    await joinLounge();
    const picker = h.page.getByRole('group', { name: 'Качество показа экрана' });
    const sharing = async () => (await h.page.evaluate(() => (window as unknown as { __quoval: VoiceHandle }).__quoval.voice.useVoice.getState().screenSharing)) as boolean;
    const bar = h.page.getByRole('region', { name: 'Звонок' });
    await bar.getByRole('button', { name: 'Показать экран' }).click();
    await picker.getByRole('button', { name: 'Показать' }).waitFor();
    expect(await sharing()).toBe(false);
    await inBothThemes('share-quality-bar-wide');
    await h.page.keyboard.press('Escape');
    await picker.waitFor({ state: 'detached' });

    await lounge().locator('.channel').first().click();
    await overlay().waitFor({ timeout: 20_000 });
    const control = overlay().locator('.dc-dock [data-ctl="screen"]');
    await control.click();
    await picker.waitFor();
    expect(await sharing()).toBe(false);
    await inBothThemes('share-quality-overlay-wide');
    await h.page.setViewportSize({ width: 800, height: 560 });
    await control.click();
    await control.click();
    await picker.waitFor();
    const box = (await picker.boundingBox())!;
    expect(box.x).toBeGreaterThanOrEqual(8);
    expect(box.x + box.width).toBeLessThanOrEqual(792);
    expect(box.y).toBeGreaterThanOrEqual(8);
    await inBothThemes('share-quality-overlay-narrow');
    await h.page.keyboard.press('Escape');
    await picker.waitFor({ state: 'detached' });
    await leave();
  }, 120_000);

  it('the voice bar opens the call quality popup on the live call, its details on the second tab', async () => {
    await wideForPictures();
    await joinLounge();
    await expect.poll(async () => (await playedHz(TONE_ID)) ?? 0, { timeout: 20_000, interval: 1000 }).toBeGreaterThan(900);
    await h.page.getByRole('button', { name: /Подробности разговора$/ }).click();
    const popup = h.page.getByRole('dialog', { name: 'Качество звонка' });
    await popup.getByRole('tab', { name: 'Подключение', selected: true }).waitFor();
    // The trace gathers a few round trips before the picture.
    await popup.locator('.cq-trace polyline').first().waitFor({ state: 'attached', timeout: 20_000 });
    expect(await popup.getByText('Средний пинг').count()).toBe(1);
    await inBothThemes('call-quality-wide');
    await h.page.keyboard.press('End');
    await popup.getByRole('tab', { name: 'Подробности', selected: true }).waitFor();
    expect(await popup.getByText('Транспорт').count()).toBe(1);
    await inBothThemes('call-quality-details-wide');
    await h.page.keyboard.press('Escape');
    await popup.waitFor({ state: 'detached' });
    await leave();
  }, 120_000);
});

describe('a regional call', () => {
  const FIRST = { region: 'msk', generation: '0f8fad5b-d9cb-469f-a165-70867728950e', revision: '7' };
  const NEXT = { region: 'msk', generation: '6ec0bd7f-11c0-43da-975e-2a8ad9ebae0b', revision: '8' };
  const roomOf = (connection: { generation: string }) => `vr_${connection.generation.replaceAll('-', '')}`;
  interface RegionalStand {
    voiceSessions: Map<string, { channelId: string; session: { connection: { generation: string }; participantSid: string } }>;
    voiceRouteReceipts: { by: string; receipt: string; intent?: string }[];
  }
  const stand = () => h.service.state as unknown as RegionalStand;
  const announcedGeneration = () => stand().voiceSessions.get(ALICE)?.session.connection.generation ?? null;
  const pageGeneration = () =>
    h.page.evaluate(() => {
      const state = (window as unknown as { __quoval: VoiceHandle }).__quoval.voice.useVoice.getState();
      return (state.regionConnection as { generation: string } | null)?.generation ?? null;
    });
  const sendingIn = (connection: { generation: string }) => async () => (await ourMicrophone(roomOf(connection)))?.receiving ?? false;

  it('announces its session and proof, moves to the next connection on a route notice, and ends when the region closes', async () => {
    await control(h.service, 'config', { voiceRoom: { url: `wss://${REGIONAL_HOST}`, apiKey: room.apiKey, apiSecret: room.apiSecret }, voiceRegion: FIRST });
    try {
      await joinLounge();
      await expect.poll(sendingIn(FIRST), { timeout: 20_000, interval: 500 }).toBe(true);
      // The stand-in seats the page only with the session of this connection and the proof it granted.
      await expect.poll(announcedGeneration, { timeout: 10_000 }).toBe(FIRST.generation);
      const firstSid = stand().voiceSessions.get(ALICE)?.session.participantSid;

      await control(h.service, 'voice/route', { steamId64: ALICE, next: NEXT });
      await expect.poll(pageGeneration, { timeout: 45_000, interval: 500 }).toBe(NEXT.generation);
      await expect.poll(async () => (await callState()).connected, { timeout: 30_000 }).toBe(true);
      await expect.poll(sendingIn(NEXT), { timeout: 20_000, interval: 500 }).toBe(true);
      await expect.poll(announcedGeneration, { timeout: 10_000 }).toBe(NEXT.generation);
      expect(stand().voiceSessions.get(ALICE)?.session.participantSid).not.toBe(firstSid);
      await expect.poll(() => ourMicrophone(roomOf(FIRST)), { timeout: 20_000, interval: 500 }).toBeNull();
      expect(stand().voiceRouteReceipts.filter((receipt) => receipt.by === ALICE).map((receipt) => receipt.intent ?? null)).toEqual([null]);

      await control(h.service, 'voice/route', { steamId64: ALICE, next: null });
      await expect.poll(async () => (await callState()).channelId, { timeout: 20_000 }).toBeNull();
      await expect.poll(() => stand().voiceRouteReceipts.at(-1)?.intent ?? null, { timeout: 10_000 }).toBe('declined');
      await expect.poll(() => ourMicrophone(roomOf(NEXT)), { timeout: 20_000, interval: 500 }).toBeNull();
    } finally {
      await control(h.service, 'config', { voiceRegion: null });
    }
  });
});
