// A call on the page's own engine against both stand-ins: the stand-in service grants the local
// media room, the browser's fake microphone plays a 440 Hz file into it, and a virtual participant
// in the room plays 1 kHz back. The main road: click, connect, be heard, hear, reload, leave.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { control, freshSignedIn, useHarness } from './harness';

const ALICE = '76561198000000001';
const GUILD = '910000000000000001';
const GENERAL = '912000000000000001';
const LOUNGE = '912000000000000004';
const ROOM = `ch_${LOUNGE}`;
const TONE_ID = 'tone-player';

/** Ten seconds of a 440 Hz sine, 48 kHz mono 16-bit; the fake capture loops it. */
function toneWav(path: string): void {
  const rate = 48_000;
  const samples = rate * 10;
  const wav = Buffer.alloc(44 + samples * 2);
  wav.write('RIFF', 0);
  wav.writeUInt32LE(36 + samples * 2, 4);
  wav.write('WAVEfmt ', 8);
  wav.writeUInt32LE(16, 16);
  wav.writeUInt16LE(1, 20);
  wav.writeUInt16LE(1, 22);
  wav.writeUInt32LE(rate, 24);
  wav.writeUInt32LE(rate * 2, 28);
  wav.writeUInt16LE(2, 32);
  wav.writeUInt16LE(16, 34);
  wav.write('data', 36);
  wav.writeUInt32LE(samples * 2, 40);
  for (let i = 0; i < samples; i += 1) wav.writeInt16LE(Math.round(Math.sin((2 * Math.PI * 440 * i) / rate) * 0.4 * 32767), 44 + i * 2);
  writeFileSync(path, wav);
}

const scratch = mkdtempSync(join(tmpdir(), 'quorin-voice-'));
const WAV = join(scratch, 'a440.wav');
toneWav(WAV);

const h = useHarness(['--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream', `--use-file-for-fake-audio-capture=${WAV}`, '--autoplay-policy=no-user-gesture-required']);

interface StandRoom {
  process: ChildProcess;
  ws: string;
  admin: string;
  adminToken: string;
  apiKey: string;
  apiSecret: string;
}
let room: StandRoom;

beforeAll(async () => {
  const child = spawn(process.execPath, [resolve(__dirname, '../../tools/stand-room/src/main.js')], { stdio: ['ignore', 'pipe', 'ignore'] });
  const line = await new Promise<string>((done, fail) => {
    createInterface({ input: child.stdout! }).once('line', done);
    child.once('exit', (code) => fail(new Error(`stand-room ended with ${code}`)));
  });
  room = { process: child, ...(JSON.parse(line) as Omit<StandRoom, 'process'>) };
});

afterAll(() => {
  room?.process.kill();
  rmSync(scratch, { recursive: true, force: true });
});

async function roomAdmin<T>(path: string, body?: unknown): Promise<T> {
  const response = await fetch(`${room.admin}${path}`, {
    method: body === undefined ? 'GET' : 'POST',
    headers: { 'x-admin-token': room.adminToken, 'content-type': 'application/json' },
    ...(body === undefined ? {} : { body: JSON.stringify(body) }),
  });
  if (!response.ok) throw new Error(`stand-room ${path}: ${response.status} ${await response.text()}`);
  return (await response.json()) as T;
}

interface RoomTrack {
  source: string;
  muted: boolean;
  dtx: boolean;
  receiving: boolean;
  dominantHz: number | null;
}
interface RoomParticipantState {
  identity: string;
  tracks: RoomTrack[];
}

async function ourMicrophone(): Promise<RoomTrack | null> {
  const state = await roomAdmin<{ rooms: { name: string; participants: RoomParticipantState[] }[] }>('/state');
  const me = state.rooms.find((entry) => entry.name === ROOM)?.participants.find((participant) => participant.identity === ALICE);
  return me?.tracks.find((track) => track.source === 'microphone') ?? null;
}

type VoiceHandle = { voice: { useVoice: { getState(): Record<string, unknown> & { leave(options: { by: string }): Promise<void> } } } };

const callState = () =>
  h.page.evaluate(() => {
    const state = (window as unknown as { __quoval: VoiceHandle }).__quoval.voice.useVoice.getState();
    return { channelId: state.channelId, connecting: state.connecting, connected: state.connected, joinPhases: state.joinPhases as { name: string }[] };
  });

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

beforeEach(async () => {
  await freshSignedIn(h);
  await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
  await control(h.service, 'seed', {});
  await control(h.service, 'config', { voiceRoom: { url: room.ws, apiKey: room.apiKey, apiSecret: room.apiSecret } });
  await roomAdmin('/virtual', { room: ROOM, identity: TONE_ID, toneHz: 1000 });
});

describe('a call on the page engine', () => {
  it('joins with a click, is heard at 440 Hz, plays the room 1 kHz, survives a reload and leaves within its limit', async () => {
    const { page } = h;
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

    await page.reload();
    await page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
    await expect.poll(async () => (await callState()).connected, { timeout: 30_000 }).toBe(true);
    await expect.poll(async () => (await ourMicrophone())?.receiving ?? false, { timeout: 20_000, interval: 500 }).toBe(true);
    await page.locator(`audio[data-identity="${TONE_ID}"]`).waitFor({ state: 'attached', timeout: 20_000 });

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
  });
});
