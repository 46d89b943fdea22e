// A call through an outage of the local media room, heard by a real SDK participant in the room: a
// freeze long enough for a full reconnect ends with the peer hearing the microphone again.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { afterAll, beforeAll, beforeEach, describe, expect, it, onTestFinished } from 'vitest';
import { fakeMicrophoneFlags, signedInWithRoom } from './callStand';
import { useHarness } from './harness';
import { pcmWav } from '../../tools/sfx/pcmWav.mjs';
import { roomAdmin, startStandRoom, type StandRoom } from './standRoom';

const ALICE = '76561198000000001';
const GUILD = '910000000000000001';
const GENERAL = '912000000000000001';
const LOUNGE = '912000000000000004';
const ROOM = `ch_${LOUNGE}`;
const EAR = 'peer-ear';
const TONE_HZ = 440;

const scratch = mkdtempSync(join(tmpdir(), 'quorin-outage-'));
const WAV = join(scratch, 'a440.wav');
writeFileSync(WAV, pcmWav(48_000, 480_000, (i) => Math.sin((2 * Math.PI * TONE_HZ * i) / 48_000) * 0.4 * 32767));

const h = useHarness(fakeMicrophoneFlags(WAV));
let room: StandRoom;

beforeAll(async () => {
  room = await startStandRoom();
});

afterAll(() => {
  room?.process.kill('SIGCONT');
  room?.process.kill();
  rmSync(scratch, { recursive: true, force: true });
});

beforeEach(() => signedInWithRoom(h, room));

type VoiceHandle = { voice: { useVoice: { getState(): Record<string, unknown> & { leave(options: { by: string }): Promise<void> } } } };

const callState = () =>
  h.page.evaluate(() => {
    const state = (window as unknown as { __quoval: VoiceHandle }).__quoval.voice.useVoice.getState();
    return { channelId: state.channelId, connected: state.connected, reconnecting: state.reconnecting };
  });
const leave = () => h.page.evaluate(() => (window as unknown as { __quoval: VoiceHandle }).__quoval.voice.useVoice.getState().leave({ by: 'button' }));

/** A native-SDK participant in its own process, printing once a second what it hears from whom. */
async function joinEar(): Promise<{ heard(): { hz: number | null; sid: string | null }; close(): void }> {
  const { token } = await roomAdmin<{ token: string }>(room, '/token', { room: ROOM, identity: EAR });
  const child: ChildProcess = spawn(process.execPath, [resolve(__dirname, '../../tools/stand-room/test/peerProcess.js'), room.ws, token, '1000'], { stdio: ['pipe', 'pipe', 'inherit'] });
  let last: { hz: number | null; sid: string | null } = { hz: null, sid: null };
  createInterface({ input: child.stdout! }).on('line', (line) => {
    // The SDK prints lines of its own too; only the reports count.
    const report = (() => {
      try {
        return JSON.parse(line) as { heard?: Record<string, number | null>; tracks?: Record<string, string | null> };
      } catch {
        return null;
      }
    })();
    if (report?.heard && report.tracks) last = { hz: report.heard[ALICE] ?? null, sid: report.tracks[ALICE] ?? null };
  });
  return { heard: () => last, close: () => child.stdin?.end() };
}

const hearsTone = (hz: number | null) => hz !== null && Math.abs(hz - TONE_HZ) < 40;
/** The ear hears the tone on a publication other than `before`: an old one's last window counts for nothing. */
const hearsAfresh = (ear: { heard(): { hz: number | null; sid: string | null } }, before: string | null) => ear.heard().sid !== before && hearsTone(ear.heard().hz);

async function joinLounge(): Promise<void> {
  await h.page.goto(`${h.service.origin}/channels/${GUILD}/${GENERAL}`);
  await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
  const lounge = h.page.getByRole('navigation', { name: /Каналы сервера/ }).locator('.channel-row', { has: h.page.locator('.channel-name', { hasText: 'Гостиная' }) });
  await lounge.locator('.channel').first().click();
  await expect.poll(async () => (await callState()).connected, { timeout: 30_000 }).toBe(true);
}

describe('a call through a room outage', () => {
  it('after a freeze long enough for a full reconnect, the peer hears the microphone again within moments of the page saying the call is back', async () => {
    const lines: string[] = [];
    const note = (message: { text(): string }) => lines.push(message.text());
    h.page.on('console', note);
    onTestFinished(() => void h.page.off('console', note));
    const ear = await joinEar();
    onTestFinished(() => ear.close());
    await joinLounge();
    await expect.poll(() => hearsTone(ear.heard().hz), { timeout: 30_000, interval: 250 }).toBe(true);
    const before = ear.heard().sid;

    // Frozen until the page gives up resuming the signalling link and restarts the connection in full.
    room.process.kill('SIGSTOP');
    try {
      await expect.poll(() => lines.some((line) => line.includes('signalReconnecting -> reconnecting')), { timeout: 60_000, interval: 250 }).toBe(true);
      expect((await callState()).reconnecting).toBe(true);
    } finally {
      room.process.kill('SIGCONT');
    }
    await expect.poll(callState, { timeout: 60_000, interval: 100 }).toMatchObject({ connected: true, reconnecting: false });
    const backAt = Date.now();
    await expect.poll(() => hearsAfresh(ear, before), { timeout: 20_000, interval: 100 }).toBe(true);
    const heardAfterMs = Date.now() - backAt;
    console.info(`[outage] the peer heard the microphone ${heardAfterMs} ms after the page said the call was back`);
    // Within 2 s, read through the ear's one report a second.
    expect(heardAfterMs).toBeLessThan(3000);
    await leave();
  });
});
