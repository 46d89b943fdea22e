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
    const playback = playbackContext(() => undefined);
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
    const playback = playbackContext(() => undefined);
    playback.context();
    await settle();
    playback.close();
    window.dispatchEvent(new KeyboardEvent('keydown'));
    await settle();
    expect(resumes).toBe(1);
  });
});
