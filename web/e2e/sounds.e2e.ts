// The interface sounds in a real engine: every file decodes, the call's own and other people's
// events sound through the sound context on a chosen fake output, and the ring's pulse keeps its step.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { control, signedInAgain, useHarness } from './harness';
import { roomAdmin, startStandRoom, type StandRoom } from './standRoom';

const ALICE = '76561198000000001';
const VERA = '76561198000000003';
const GUILD = '910000000000000001';
const GENERAL = '912000000000000001';
const LOUNGE = '912000000000000004';

/** A started sound: its file, whether it loops, its context's output and when (context time) it ends. */
interface SoundStart {
  name: string;
  loop: boolean;
  sinkId: unknown;
  ends: number;
}

const h = useHarness(['--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream', '--autoplay-policy=no-user-gesture-required']);

let room: StandRoom;
beforeAll(async () => {
  room = await startStandRoom();
  // Which named file each started buffer came from, and where its context plays.
  await h.context.addInitScript(() => {
    const fromFile = new WeakMap<object, string>();
    const log: SoundStart[] = [];
    Object.assign(window, { __soundLog: log });
    const fetchBare = window.fetch.bind(window);
    window.fetch = async (input, init) => {
      const response = await fetchBare(input, init);
      const name = /\/sfx\/(\w+)\.wav/.exec(typeof input === 'string' ? input : input instanceof URL ? input.href : input.url)?.[1];
      if (name) {
        const read = response.arrayBuffer.bind(response);
        response.arrayBuffer = async () => {
          const bytes = await read();
          fromFile.set(bytes, name);
          return bytes;
        };
      }
      return response;
    };
    const decode = BaseAudioContext.prototype.decodeAudioData;
    BaseAudioContext.prototype.decodeAudioData = function (this: BaseAudioContext, bytes: ArrayBuffer) {
      const name = fromFile.get(bytes);
      return decode.call(this, bytes).then((buffer) => {
        if (name) fromFile.set(buffer, name);
        return buffer;
      });
    } as typeof decode;
    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function (this: AudioBufferSourceNode, ...args: Parameters<typeof start>) {
      const name = this.buffer ? fromFile.get(this.buffer) : undefined;
      if (name) log.push({ name, loop: this.loop, sinkId: (this.context as AudioContext & { sinkId?: unknown }).sinkId, ends: this.context.currentTime + (this.buffer?.duration ?? 0) });
      return start.apply(this, args);
    };
  });
});

afterAll(() => {
  room?.process.kill();
});

beforeEach(async () => {
  await signedInAgain(h);
  await control(h.service, 'seed', {});
  await control(h.service, 'config', { voiceRoom: { url: room.ws, apiKey: room.apiKey, apiSecret: room.apiSecret }, voiceDtx: false });
});

type Handle = {
  voice: { useVoice: { getState(): { connected: boolean; toggleMute(): void; leave(options: { by: string }): Promise<void> } } };
  sounds: {
    SOUND_NAMES: string[];
    setOutputOverride(id: string | null): void;
    lastSoundRouting(): string;
    soundBus(): GainNode | null;
    startRing(direction: 'in' | 'out'): void;
    stopRing(): void;
    ringAnchor(): { direction: string; startMs: number } | null;
  };
};
const played = () => h.page.evaluate(() => (window as unknown as { __soundLog: SoundStart[] }).__soundLog.map((entry) => ({ ...entry })));

const lounge = () => h.page.getByRole('navigation', { name: /Каналы сервера/ }).locator('.channel-row', { has: h.page.locator('.channel-name', { hasText: 'Гостиная' }) });

type PeakWindow = { __busPeak?: { peak: number; stop(): void } };

/**
 * Listens at the bus from now on: an audio worklet sees every block the context renders and keeps
 * the loudest sample, so a short sound is heard however late the page's own timers run.
 */
const listenAtBus = () =>
  h.page.evaluate(async () => {
    const bus = (window as unknown as { __quoval: Handle }).__quoval.sounds.soundBus();
    if (!bus) throw new Error('no sound bus');
    const source = `registerProcessor('bus-peak', class extends AudioWorkletProcessor {
      peak = 0;
      process([input]) {
        let peak = this.peak;
        for (const channel of input) for (const sample of channel) peak = Math.max(peak, Math.abs(sample));
        if (peak > this.peak) this.port.postMessage((this.peak = peak));
        return true;
      }
    });`;
    const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
    await bus.context.audioWorklet.addModule(url);
    URL.revokeObjectURL(url);
    const node = new AudioWorkletNode(bus.context, 'bus-peak');
    const heard = { peak: 0, stop: () => bus.disconnect(node) };
    node.port.onmessage = (event: MessageEvent<number>) => (heard.peak = event.data);
    bus.connect(node);
    // Its output is silence; joined to the output it is rendered for sure.
    node.connect(bus.context.destination);
    (window as unknown as PeakWindow).__busPeak = heard;
  });
const busPeak = () => h.page.evaluate(() => (window as unknown as PeakWindow).__busPeak?.peak ?? 0);

describe('interface sounds', () => {
  it('all 24 files decode as 48 kHz sound', async () => {
    const files = await h.page.evaluate(async () => {
      const names = (window as unknown as { __quoval: Handle }).__quoval.sounds.SOUND_NAMES;
      const context = new OfflineAudioContext(1, 1, 48_000);
      return Promise.all(
        names.map(async (name) => {
          const buffer = await context.decodeAudioData(await (await fetch(`/sfx/${name}.wav?v=3`)).arrayBuffer());
          return { name, seconds: buffer.duration, rate: buffer.sampleRate };
        }),
      );
    });
    expect(files).toHaveLength(24);
    for (const file of files) {
      expect(file.seconds, file.name).toBeGreaterThan(0.05);
      expect(file.rate, file.name).toBe(48_000);
    }
  });

  it('joining, muting and a peer arriving sound through the context on the chosen fake output', async () => {
    const { page } = h;
    const output = await page.evaluate(async () => {
      await navigator.mediaDevices.getUserMedia({ audio: true }).then((stream) => stream.getTracks().forEach((track) => track.stop()));
      const devices = await navigator.mediaDevices.enumerateDevices();
      const fake = devices.filter((device) => device.kind === 'audiooutput' && device.deviceId !== 'default').at(-1)!.deviceId;
      (window as unknown as { __quoval: Handle }).__quoval.sounds.setOutputOverride(fake);
      return fake;
    });
    await page.goto(`${h.service.origin}/channels/${GUILD}/${GENERAL}`);
    await page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
    await page.evaluate((id) => (window as unknown as { __quoval: Handle }).__quoval.sounds.setOutputOverride(id), output);
    await lounge().locator('.channel').first().click();
    await expect.poll(() => page.evaluate(() => (window as unknown as { __quoval: Handle }).__quoval.voice.useVoice.getState().connected), { timeout: 30_000 }).toBe(true);
    await expect.poll(async () => (await played()).map((entry) => entry.name)).toContain('joinCall');
    expect(await page.evaluate(() => (window as unknown as { __quoval: Handle }).__quoval.sounds.lastSoundRouting())).toBe('доехал');

    // Once the join's sound has ended in the context's own time, whatever the bus carries is the mute's.
    const joined = (await played()).find((entry) => entry.name === 'joinCall')!;
    await expect.poll(() => page.evaluate(() => (window as unknown as { __quoval: Handle }).__quoval.sounds.soundBus()?.context.currentTime ?? 0)).toBeGreaterThan(joined.ends);
    await listenAtBus();
    await page.evaluate(() => (window as unknown as { __quoval: Handle }).__quoval.voice.useVoice.getState().toggleMute());
    await expect.poll(busPeak).toBeGreaterThan(0.01);
    await page.evaluate(() => (window as unknown as PeakWindow).__busPeak?.stop());
    await expect.poll(async () => (await played()).map((entry) => entry.name)).toContain('muteOn');
    // A person's sound yields to the user's own while that still plays.
    await page.waitForTimeout(800);

    await roomAdmin(room, '/virtual', { room: `ch_${LOUNGE}`, identity: VERA, name: 'Вера Лунная', toneHz: 700 });
    await control(h.service, 'gateway/push', {
      frame: { t: 'voice:state', d: { channelId: LOUNGE, users: [{ id: ALICE, name: 'alice', muted: true }, { id: VERA, name: 'Вера Лунная' }] } },
    });
    await expect.poll(async () => (await played()).filter((entry) => entry.name === 'joinCall').length).toBe(2);
    await page.locator('[data-announce="звуки"]', { hasText: 'Вера Лунная — в канале' }).waitFor({ state: 'attached' });
    for (const entry of await played()) expect(entry.sinkId, entry.name).toBe(output);
    await page.evaluate(() => (window as unknown as { __quoval: Handle }).__quoval.voice.useVoice.getState().leave({ by: 'button' }));
  });

  it('a dropped link sounds lost and, once the engine has it back, returned', async () => {
    const { page } = h;
    await page.goto(`${h.service.origin}/channels/${GUILD}/${GENERAL}`);
    await page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
    await lounge().locator('.channel').first().click();
    await expect.poll(() => page.evaluate(() => (window as unknown as { __quoval: Handle }).__quoval.voice.useVoice.getState().connected), { timeout: 30_000 }).toBe(true);
    await roomAdmin(room, '/drop-signal', { room: `ch_${LOUNGE}`, identity: ALICE });
    await page.locator('[data-announce="звуки"]', { hasText: 'Связь с голосом потеряна, переподключаемся' }).waitFor({ state: 'attached', timeout: 20_000 });
    await page.locator('[data-announce="звуки"]', { hasText: 'Связь с голосом восстановлена' }).waitFor({ state: 'attached', timeout: 30_000 });
    const names = (await played()).map((entry) => entry.name);
    expect(names.indexOf('disconnected')).toBeGreaterThan(-1);
    expect(names.indexOf('reconnected')).toBeGreaterThan(names.indexOf('disconnected'));
    await page.evaluate(() => (window as unknown as { __quoval: Handle }).__quoval.voice.useVoice.getState().leave({ by: 'button' }));
  });

  it("the ring's pulse starts in step with the ring's recorded start", async () => {
    const { page } = h;
    const offsets = await page.evaluate(async () => {
      const { sounds } = (window as unknown as { __quoval: Handle }).__quoval;
      const style = document.createElement('style');
      style.textContent = '@keyframes call-ringing { from { opacity: 1 } to { opacity: 0.5 } } .pulse { animation: call-ringing 1100ms infinite; }';
      document.head.append(style);
      const pulse = (id: string) => {
        const el = document.createElement('div');
        el.className = 'pulse';
        el.id = id;
        document.body.append(el);
        return el;
      };
      const early = pulse('ring-early');
      await new Promise((done) => setTimeout(done, 300));
      sounds.startRing('out');
      while (!sounds.ringAnchor()) await new Promise((done) => setTimeout(done, 20));
      await new Promise((done) => setTimeout(done, 400));
      const late = pulse('ring-late');
      await new Promise((done) => setTimeout(done, 300));
      const anchor = sounds.ringAnchor()!.startMs;
      const phase = (el: Element) => {
        const start = el.getAnimations()[0]!.startTime as number;
        const off = (((start - anchor) % 1100) + 1100) % 1100;
        return Math.min(off, 1100 - off);
      };
      const result = [phase(early), phase(late)];
      sounds.stopRing();
      return result;
    });
    for (const offset of offsets) expect(offset).toBeLessThanOrEqual(1);
    const log = await played();
    expect(log.some((entry) => entry.name === 'ringOut' && entry.loop)).toBe(true);
  });
});
