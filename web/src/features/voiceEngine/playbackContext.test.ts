// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { playbackContext } from './playbackContext';

const settle = () => new Promise((done) => setTimeout(done, 0));
let allowed: boolean;
let resumes: number;

class HeldBackContext {
  state: AudioContextState = 'suspended';
  onstatechange: (() => void) | null = null;
  async resume() {
    resumes += 1;
    if (allowed) this.state = 'running';
  }
  async close() {
    this.state = 'closed';
  }
}

describe('the playback context', () => {
  beforeEach(() => {
    allowed = false;
    resumes = 0;
    vi.stubGlobal('AudioContext', HeldBackContext);
  });
  afterEach(() => vi.unstubAllGlobals());

  it('a context the browser holds back resumes on the next key or pointer press, and stops listening once it runs', async () => {
    const playback = playbackContext(() => undefined, () => '');
    const ctx = playback.context();
    await settle();
    expect(resumes).toBe(1);
    window.dispatchEvent(new KeyboardEvent('keydown'));
    await settle();
    expect(resumes).toBe(2);
    expect(ctx?.state).toBe('suspended');
    allowed = true;
    window.dispatchEvent(new PointerEvent('pointerdown'));
    await settle();
    expect(ctx?.state).toBe('running');
    window.dispatchEvent(new PointerEvent('pointerdown'));
    await settle();
    expect(resumes).toBe(3);
    playback.close();
  });

  it('a closed call stops waiting for a gesture', async () => {
    const playback = playbackContext(() => undefined, () => '');
    playback.context();
    await settle();
    playback.close();
    window.dispatchEvent(new KeyboardEvent('keydown'));
    await settle();
    expect(resumes).toBe(1);
  });
});

describe('the playback context and the chosen output', () => {
  let sinks: { device: string; settle: (ok: boolean) => void }[];

  class SinkContext extends HeldBackContext {
    setSinkId(device: string) {
      return new Promise<void>((resolve, reject) => sinks.push({ device, settle: (ok) => (ok ? resolve() : reject(new Error('refused'))) }));
    }
  }

  beforeEach(() => {
    allowed = true;
    resumes = 0;
    sinks = [];
    vi.stubGlobal('AudioContext', SinkContext);
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.useRealTimers();
  });

  it('a new context moves to the output at once and follows it once the move is done', async () => {
    const playback = playbackContext(() => undefined, () => 'headset');
    playback.context();
    await settle();
    expect(sinks.map((sink) => sink.device)).toEqual(['headset']);
    expect(playback.followsOutput()).toBe(false);
    sinks[0].settle(true);
    await settle();
    expect(playback.followsOutput()).toBe(true);
    playback.close();
  });

  it('a move that hangs for 3 s retires the context; the next one stays on the default and holds volumes above 100 %', async () => {
    vi.useFakeTimers();
    const playback = playbackContext(() => undefined, () => 'headset');
    const first = playback.context();
    await vi.advanceTimersByTimeAsync(3000);
    expect(first?.state).toBe('closed');
    const second = playback.context();
    await vi.advanceTimersByTimeAsync(0);
    expect(second).not.toBe(first);
    expect(sinks).toHaveLength(1);
    expect(playback.followsOutput()).toBe(false);
    const moved = playback.route('headset');
    await vi.advanceTimersByTimeAsync(0);
    sinks[1].settle(true);
    expect(await moved).toBe(true);
    expect(playback.followsOutput()).toBe(true);
    playback.close();
  });
});
