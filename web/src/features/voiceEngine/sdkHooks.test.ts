// The SDK internals the engine reaches. When an SDK bump moves one of them these tests fail by
// name, before a call quietly loses the behaviour.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { RemoteAudioTrack, Room, TrackEvent, type LocalTrack } from 'livekit-client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { captureChangeSettled, subscriberTransport, switchOffTimeSync, расклинитьПриём } from './sdkHooks';

// The SDK ships its sources; the transport's fields are read there by name.
const sdkRoot = join(dirname(createRequire(import.meta.url).resolve('livekit-client')), '..');
const sdkSource = (path: string) => readFileSync(join(sdkRoot, 'src', path), 'utf8');
const declares = (source: string, pattern: RegExp) => pattern.test(source);

afterEach(() => vi.unstubAllGlobals());

describe('the time synchronisation switch', () => {
  it('hooks RemoteTrack.registerTimeSyncUpdate and starts the loop only while the page flag is set', () => {
    const frames = vi.fn(() => 1);
    vi.stubGlobal('requestAnimationFrame', frames);
    let wanted = false;
    expect(switchOffTimeSync(() => wanted)).toBe(true);
    const receiver = { getSynchronizationSources: () => [] } as unknown as RTCRtpReceiver;
    const started = (flag: boolean) => {
      wanted = flag;
      frames.mockClear();
      const track = new RemoteAudioTrack({ id: 'm', kind: 'audio', addEventListener: () => undefined } as unknown as MediaStreamTrack, 'TR_1', receiver);
      (track as unknown as { registerTimeSyncUpdate(): void }).registerTimeSyncUpdate();
      track.on(TrackEvent.TimeSyncUpdate, () => undefined);
      return frames.mock.calls.length > 0;
    };
    expect(started(false)).toBe(false);
    expect(started(true)).toBe(true);
  });
});

describe('the subscriber transport', () => {
  it('the room still carries engine.pcManager.subscriber with restartingIce, pendingCandidates and addIceCandidate', () => {
    expect(new Room()).toHaveProperty('engine');
    const engine = sdkSource('room/RTCEngine.ts');
    const manager = sdkSource('room/PCTransportManager.ts');
    const transport = sdkSource('room/PCTransport.ts');
    expect(declares(engine, /^\s*pcManager\?: PCTransportManager;/m), 'RTCEngine.pcManager').toBe(true);
    expect(declares(manager, /^\s*(public )?subscriber\?: PCTransport;/m), 'PCTransportManager.subscriber').toBe(true);
    expect(declares(transport, /^\s*restartingIce: boolean = false;/m), 'PCTransport.restartingIce').toBe(true);
    expect(declares(transport, /^\s*pendingCandidates: RTCIceCandidateInit\[\] = \[\];/m), 'PCTransport.pendingCandidates').toBe(true);
    expect(declares(transport, /^\s*async addIceCandidate\(candidate: RTCIceCandidateInit\): Promise<void>/m), 'PCTransport.addIceCandidate').toBe(true);
  });

  it('a stuck subscriber gets its flag cleared and its queued candidates added; another shape is left alone', async () => {
    const added: unknown[] = [];
    const subscriber = { restartingIce: true, pendingCandidates: [{ candidate: 'a' }, { candidate: 'b' }], addIceCandidate: async (c: unknown) => void added.push(c) };
    const room = { engine: { pcManager: { subscriber } } } as unknown as Room;
    expect(await расклинитьПриём(room)).toBe(2);
    expect(subscriber).toMatchObject({ restartingIce: false, pendingCandidates: [] });
    expect(added).toEqual([{ candidate: 'a' }, { candidate: 'b' }]);
    expect(await расклинитьПриём(room)).toBe(0);
    const moved = { engine: { pcManager: { subscriber: { restarting: true } } } } as unknown as Room;
    expect(subscriberTransport(moved)).toBeNull();
  });
});

describe('the capture change lock', () => {
  it('a local track still restarts its capture under trackChangeLock', () => {
    const track = sdkSource('room/track/LocalTrack.ts');
    expect(declares(track, /^\s*protected trackChangeLock: Mutex;/m), 'LocalTrack.trackChangeLock').toBe(true);
    expect(declares(track, /protected async restart\([^)]*\) \{\s*this\.manuallyStopped = false;\s*const unlock = await this\.trackChangeLock\.lock\(\);/), 'LocalTrack.restart under the lock').toBe(true);
  });

  it('waits for a change that holds the lock, and not at all on a track without one', async () => {
    let release = () => undefined as void;
    const held = new Promise<void>((done) => (release = done));
    const track = { trackChangeLock: { lock: async () => (await held, () => undefined) } } as unknown as LocalTrack;
    let settled = false;
    const waiting = captureChangeSettled(track).then(() => (settled = true));
    await Promise.resolve();
    expect(settled).toBe(false);
    release();
    await waiting;
    expect(settled).toBe(true);
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    await expect(captureChangeSettled({} as LocalTrack)).resolves.toBeUndefined();
  });
});
