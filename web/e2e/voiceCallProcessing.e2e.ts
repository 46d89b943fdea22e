// A call whose microphone runs through the page's own processing: the fake microphone's 440 Hz goes
// through the breakout box and the microphone worker into the local media room; switching the
// noise suppressor during the call, even while the SDK takes the capture again underneath, never
// puts the raw capture on the sender (a disabled clone first, then the processed track); a
// suppressor that cannot start falls back to the browser's suppression and says so; and the
// processor's own gain replaces the browser's on the capture.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { fakeMicrophoneFlags, signedInWithRoom } from './callStand';
import { useHarness } from './harness';
import { pcmWav } from '../../tools/sfx/pcmWav.mjs';
import { roomParticipant, startStandRoom, type StandRoom } from './standRoom';

const ALICE = '76561198000000001';
const GUILD = '910000000000000001';
const GENERAL = '912000000000000001';
const LOUNGE = '912000000000000004';
const ROOM = `ch_${LOUNGE}`;

const scratch = mkdtempSync(join(tmpdir(), 'quorin-voice-processing-'));
const WAV = join(scratch, 'a440.wav');
writeFileSync(WAV, pcmWav(48_000, 480_000, (i) => Math.sin((2 * Math.PI * 440 * i) / 48_000) * 0.4 * 32767));

const h = useHarness(fakeMicrophoneFlags(WAV));

let room: StandRoom;

beforeAll(async () => {
  room = await startStandRoom();
});

afterAll(() => {
  room?.process.kill();
  rmSync(scratch, { recursive: true, force: true });
});

type Voice = { getState(): Record<string, unknown> & { setDenoiser(name: string): void } };
interface Carried {
  id: string;
  enabled: boolean;
}
interface Seen {
  carried: Carried[];
  captured: string[];
}

const seen = (): Promise<Seen> => h.page.evaluate(() => (window as unknown as { __seen: Seen }).__seen);
const setDenoiser = (name: string) => h.page.evaluate((n) => (window as unknown as { __quoval: { voice: { useVoice: Voice } } }).__quoval.voice.useVoice.getState().setDenoiser(n), name);
const voiceState = (key: string) => h.page.evaluate((k) => (window as unknown as { __quoval: { voice: { useVoice: Voice } } }).__quoval.voice.useVoice.getState()[k], key);
const ourMicrophone = async () => (await roomParticipant(room, ROOM, ALICE))?.tracks.find((track) => track.source === 'microphone') ?? null;
const lounge = () => h.page.getByRole('navigation', { name: /Каналы сервера/ }).locator('.channel-row', { has: h.page.locator('.channel-name', { hasText: 'Гостиная' }) });

beforeEach(async () => {
  await signedInWithRoom(h, room);
  // Every track the senders carry, and every capture the browser hands out: the captures must never be sent as they are.
  await h.page.addInitScript(() => {
    const w = window as unknown as { __seen: Seen };
    // Every test adds this script to the one page: the hooks go in once per document.
    if (w.__seen) return;
    w.__seen = { carried: [], captured: [] };
    const note = (track: MediaStreamTrack | null) => track && w.__seen.carried.push({ id: track.id, enabled: track.enabled });
    const replace = RTCRtpSender.prototype.replaceTrack;
    RTCRtpSender.prototype.replaceTrack = function (track: MediaStreamTrack | null) {
      note(track);
      return replace.call(this, track);
    };
    const addTransceiver = RTCPeerConnection.prototype.addTransceiver;
    RTCPeerConnection.prototype.addTransceiver = function (this: RTCPeerConnection, what: MediaStreamTrack | string, init?: RTCRtpTransceiverInit) {
      if (typeof what !== 'string') note(what);
      return addTransceiver.call(this, what, init);
    } as typeof addTransceiver;
    const page = window as unknown as { __captures: MediaStreamTrack[]; __onCapture: (() => void) | null };
    page.__captures = [];
    page.__onCapture = null;
    const getUserMedia = MediaDevices.prototype.getUserMedia;
    MediaDevices.prototype.getUserMedia = async function (this: MediaDevices, constraints?: MediaStreamConstraints) {
      const asked = page.__onCapture;
      page.__onCapture = null;
      asked?.();
      const stream = await getUserMedia.call(this, constraints);
      for (const track of stream.getAudioTracks()) {
        w.__seen.captured.push(track.id);
        page.__captures.push(track);
      }
      return stream;
    };
  });
});

async function joinLounge(): Promise<void> {
  await h.page.goto(`${h.service.origin}/channels/${GUILD}/${GENERAL}`);
  await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
  await lounge().locator('.channel').first().click();
  await expect
    .poll(() => h.page.evaluate(() => (window as unknown as { __quoval: { voice: { useVoice: Voice } } }).__quoval.voice.useVoice.getState().connected), { timeout: 30_000 })
    .toBe(true);
}

const rawNeverSent = (s: Seen) => s.carried.filter((c) => s.captured.includes(c.id));

/** Waits until a switch is done: the sender carries an enabled track again after `before`. */
const switchDone = (before: number) =>
  expect.poll(async () => {
    const carried = (await seen()).carried.slice(before);
    return carried.length >= 2 && carried.at(-1)?.enabled === true;
  }, { timeout: 30_000, interval: 250 }).toBe(true);

const toastTexts = () => h.page.locator('.toast').allInnerTexts();

describe('a call through the page microphone processing', () => {
  it('the gate and boost run on the worker path, the room hears the tone, and no capture is sent as it is', async () => {
    await joinLounge();
    await expect.poll(async () => (await ourMicrophone())?.dominantHz ?? 0, { timeout: 30_000, interval: 500 }).toBeGreaterThan(400);
    expect(Math.abs(((await ourMicrophone())?.dominantHz ?? 0) - 440)).toBeLessThan(40);
    const s = await seen();
    expect(s.captured.length).toBeGreaterThan(0);
    expect(rawNeverSent(s)).toEqual([]);
    // Under load the worker path may hand over to the graph; either way the store names a path of ours.
    expect(['box', 'graph']).toContain(await voiceState('micPath'));
  });

  it('switching the noise suppressor live sends a disabled clone, then the processed track, and the room keeps hearing the call', async () => {
    await joinLounge();
    await expect.poll(async () => (await ourMicrophone())?.receiving ?? false, { timeout: 30_000, interval: 500 }).toBe(true);
    let before = (await seen()).carried.length;
    const switches: Carried[][] = [];
    for (const [denoiser, running] of [['rnnoise', 'rnnoise'], ['browser', null]] as const) {
      await setDenoiser(denoiser);
      await switchDone(before);
      await expect.poll(() => voiceState('шумодавСейчас'), { timeout: 20_000, interval: 250 }).toBe(running);
      const carried = (await seen()).carried;
      switches.push(carried.slice(before));
      before = carried.length;
    }
    expect(rawNeverSent(await seen())).toEqual([]);
    // Each switch (and a fallback within it, on a loaded machine): a silent clone before every processed track.
    for (const carried of switches) {
      expect(carried[0].enabled).toBe(false);
      expect(carried.every((c, i) => !c.enabled || (i > 0 && (!carried[i - 1].enabled || carried[i - 1].id === c.id)))).toBe(true);
    }
    await expect.poll(async () => (await ourMicrophone())?.receiving ?? false, { timeout: 20_000, interval: 500 }).toBe(true);
  });

  it('the SDK taking the capture again while the suppressor switches never sends it raw, and the room hears the call after', async () => {
    await joinLounge();
    await expect.poll(async () => (await ourMicrophone())?.receiving ?? false, { timeout: 30_000, interval: 500 }).toBe(true);
    const before = (await seen()).carried.length;
    const capturesBefore = (await seen()).captured.length;
    // The capture ends under the SDK, which asks for a new one; as it asks, the user switches the suppressor on.
    await h.page.evaluate(() => {
      const w = window as unknown as { __captures: MediaStreamTrack[]; __onCapture: (() => void) | null; __quoval: { voice: { useVoice: Voice } } };
      w.__onCapture = () => w.__quoval.voice.useVoice.getState().setDenoiser('rnnoise');
      for (const track of w.__captures) if (track.readyState === 'live') track.dispatchEvent(new Event('ended'));
    });
    await expect.poll(async () => (await seen()).captured.length, { timeout: 20_000, interval: 250 }).toBeGreaterThan(capturesBefore);
    await switchDone(before);
    const s = await seen();
    expect(rawNeverSent(s)).toEqual([]);
    expect(s.carried[before].enabled).toBe(false);
    await expect.poll(async () => (await ourMicrophone())?.dominantHz ?? 0, { timeout: 30_000, interval: 500 }).toBeGreaterThan(400);
    expect(rawNeverSent(await seen())).toEqual([]);
  });

  it('a suppressor that starts on neither path gives the browser\'s suppression back and says so', async () => {
    // Neither the worker nor the worklet gets the RNNoise build.
    const build = /rnnoise.*\.wasm/;
    await h.page.route(build, (route) => route.fulfill({ status: 404, body: '' }));
    try {
      await joinLounge();
      await expect.poll(async () => (await ourMicrophone())?.receiving ?? false, { timeout: 30_000, interval: 500 }).toBe(true);
      await setDenoiser('rnnoise');
      await expect.poll(toastTexts, { timeout: 60_000, interval: 500 }).toEqual(expect.arrayContaining([expect.stringContaining('Шумодав не запустился — включено обычное шумоподавление')]));
      expect(await voiceState('шумодавСейчас')).toBeNull();
      await expect.poll(async () => (await ourMicrophone())?.dominantHz ?? 0, { timeout: 30_000, interval: 500 }).toBeGreaterThan(400);
    } finally {
      await h.page.unroute(build);
    }
  });

  it('with automatic gain wanted the processor\'s own gain takes the place of the browser\'s on the capture', async () => {
    const warnings: string[] = [];
    h.page.on('console', (message) => void (message.type() === 'warning' && warnings.push(message.text())));
    await h.page.evaluate(() => localStorage.setItem('quoval_audio_agc', '1'));
    await joinLounge();
    await expect.poll(async () => (await ourMicrophone())?.dominantHz ?? 0, { timeout: 30_000, interval: 500 }).toBeGreaterThan(400);
    // The call's capture, by its profile (the echo stage's own raw capture asks for no channel count).
    const gains = await h.page.evaluate(() =>
      (window as unknown as { __captures: MediaStreamTrack[] }).__captures.filter((t) => t.readyState === 'live' && t.getConstraints().channelCount === 1).map((t) => [t.getConstraints().autoGainControl, t.getSettings().autoGainControl]),
    );
    expect(gains).toEqual([[false, false]]);
    expect(warnings.filter((text) => text.includes('своя АРУ не встала'))).toEqual([]);
  });
});
