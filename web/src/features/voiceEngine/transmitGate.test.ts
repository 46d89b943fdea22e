import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { TransmitGate, type TransmitInputs } from './transmitGate';

function fakeSender() {
  const encodings = [{ active: true }];
  const writes: boolean[] = [];
  let release: (() => void) | null = null;
  const sender = {
    hold: false,
    getParameters: () => ({ encodings: encodings.map((encoding) => ({ ...encoding })) }),
    setParameters(parameters: { encodings: { active: boolean }[] }) {
      writes.push(parameters.encodings[0].active);
      encodings[0].active = parameters.encodings[0].active;
      if (!sender.hold) return Promise.resolve();
      return new Promise<void>((resolve) => (release = resolve));
    },
  };
  return { sender, encodings, writes, release: () => release?.() };
}

let inputs: TransmitInputs;
let fake: ReturnType<typeof fakeSender>;
let gate: TransmitGate;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance', 'Date'] });
  inputs = { muted: false, sounding: true };
  fake = fakeSender();
  gate = new TransmitGate(() => fake.sender as unknown as RTCRtpSender, () => inputs);
});

afterEach(() => {
  gate.stop();
  vi.useRealTimers();
});

const mute = () => {
  inputs = { muted: true, sounding: false };
  gate.updateQuiet();
};
const unmute = () => {
  inputs = { muted: false, sounding: true };
  gate.updateQuiet();
};

describe('the transmit gate', () => {
  it('stops the encoding 400 ms after a mute, not at once, and starts it again at once on unmute', async () => {
    mute();
    await vi.advanceTimersByTimeAsync(300);
    expect(fake.encodings[0].active).toBe(true);
    await vi.advanceTimersByTimeAsync(200);
    expect(fake.encodings[0].active).toBe(false);
    unmute();
    await vi.advanceTimersByTimeAsync(0);
    expect(fake.encodings[0].active).toBe(true);
  });

  it('a gate closed without a mute keeps the encoding active', async () => {
    inputs = { muted: false, sounding: false };
    gate.updateQuiet();
    await vi.advanceTimersByTimeAsync(2000);
    expect(fake.encodings[0].active).toBe(true);
    expect(gate.quietSinceMs()).not.toBeNull();
  });

  it('rapid mutes and unmutes keep one write in flight and end in the last state', async () => {
    mute();
    await vi.advanceTimersByTimeAsync(500);
    fake.sender.hold = true;
    unmute();
    mute();
    unmute();
    await vi.advanceTimersByTimeAsync(0);
    mute();
    await vi.advanceTimersByTimeAsync(500);
    expect(fake.writes).toEqual([false, true]);
    fake.sender.hold = false;
    fake.release();
    await vi.advanceTimersByTimeAsync(0);
    expect(fake.writes).toEqual([false, true, false]);
    expect(fake.encodings[0].active).toBe(false);
  });

  it('a mute lifted within the hang never touches the encoding', async () => {
    mute();
    await vi.advanceTimersByTimeAsync(200);
    unmute();
    await vi.advanceTimersByTimeAsync(1000);
    expect(fake.writes).toEqual([]);
  });
});
