import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CameraBackgrounds } from './cameraBackgrounds';
import type { CameraRoom, PublishedCamera } from './cameraRoom';
import { CameraSide, NO_BACKGROUND_HERE, type CameraPlatform } from './cameraSide';

class FakeTrack {
  readyState: MediaStreamTrackState = 'live';
  contentHint = '';
  constructor(readonly name: string) {}
  stop() {
    this.readyState = 'ended';
  }
  getSettings() {
    return { facingMode: 'user' };
  }
}
const asTrack = (track: FakeTrack) => track as unknown as MediaStreamTrack;

/** A sender whose own replaceTrack records what reached it. */
function fakeSender(reached: (MediaStreamTrack | null)[]) {
  return { replaceTrack: (track: MediaStreamTrack | null) => (reached.push(track), Promise.resolve()) } as unknown as RTCRtpSender;
}

interface World {
  side: CameraSide;
  room: CameraRoom & { camera: PublishedCamera | null };
  captured: FakeTrack[];
  reached: (MediaStreamTrack | null)[];
  /** Hands the next capture over; captures wait until then. */
  openCapture(): void;
  showFrame(): void;
  restart: ReturnType<typeof vi.fn>;
  claims: (number | null)[];
}

function world(permission: string | null = 'granted', backgrounds: CameraBackgrounds | null = null): World {
  const captured: FakeTrack[] = [];
  const reached: (MediaStreamTrack | null)[] = [];
  const claims: (number | null)[] = [];
  const openers: (() => void)[] = [];
  const frames: (() => void)[] = [];
  const restart = vi.fn(async () => undefined);
  const room: World['room'] = {
    camera: null,
    connected: () => true,
    emit: () => undefined,
    claim: (kbit) => void claims.push(kbit),
    async publish(track) {
      const sender = fakeSender(reached);
      room.camera = { track, sender: () => sender, muted: () => false, restart, stats: async () => null, stop: () => track.stop() };
      return room.camera;
    },
    async unpublish(camera) {
      if (room.camera === camera) room.camera = null;
    },
    current: () => room.camera,
  };
  const platform: CameraPlatform = {
    capture: (_constraints, isCurrent, cancel) =>
      new Promise((done, fail) =>
        openers.push(() => {
          const track = new FakeTrack(`cam${captured.length}`);
          captured.push(track);
          if (!isCurrent()) {
            track.stop();
            fail(cancel());
          } else done(asTrack(track));
        }),
      ),
    verify: (_track, { signal }) =>
      new Promise((done, fail) => {
        frames.push(done);
        signal?.addEventListener('abort', () => fail(signal.reason));
      }),
    permission: async () => permission,
    backgrounds,
  };
  return { side: new CameraSide(room, platform), room, captured, reached, claims, restart, openCapture: () => openers.shift()?.(), showFrame: () => frames.shift()?.() };
}

const guard = { current: () => true };
const settle = () => vi.advanceTimersByTimeAsync(0);
const failureOf = async (promise: Promise<unknown>) => {
  const result = await promise.then(
    () => null,
    (error: { name: string }) => error,
  );
  return result;
};

beforeEach(() => {
  vi.useFakeTimers();
  vi.stubGlobal('MediaStream', class {
    constructor(readonly tracks: unknown[]) {}
  });
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

async function started(w: World): Promise<void> {
  const start = w.side.startCamera(undefined, 'user', undefined, guard);
  await settle();
  w.openCapture();
  await settle();
  w.showFrame();
  await start;
}

describe('turning the camera on', () => {
  it('publishes only after the first frame was seen, with its claim', async () => {
    const w = world();
    const start = w.side.startCamera(undefined, 'user', undefined, guard);
    await settle();
    w.openCapture();
    await settle();
    expect(w.room.camera).toBeNull();
    expect(w.side.waiting).toBe(asTrack(w.captured[0]!));
    w.showFrame();
    await start;
    expect(w.room.camera?.track).toBe(asTrack(w.captured[0]!));
    expect(w.captured[0]!.contentHint).toBe('motion');
    expect(w.claims).toEqual([1700]);
    expect(w.side.ownStream()).not.toBeNull();
  });

  it('refuses a second operation while one runs', async () => {
    const w = world();
    const first = w.side.startCamera(undefined, 'user', undefined, guard);
    expect((await failureOf(w.side.startCamera(undefined, 'user', undefined, guard)))?.name).toBe('CameraCapturePendingError');
    expect((await failureOf(w.side.flipCamera('environment')))?.name).toBe('CameraCapturePendingError');
    void w.side.stopCamera();
    await failureOf(first);
  });

  it('stopped, its sender takes no new capture but still lets the track be taken off', async () => {
    const w = world();
    await started(w);
    const sender = w.room.camera!.sender()!;
    await w.side.stopCamera();
    expect(w.captured[0]!.readyState).toBe('ended');
    expect(w.room.camera).toBeNull();
    const late = new FakeTrack('late');
    await sender.replaceTrack(asTrack(late));
    await sender.replaceTrack(null);
    expect(late.readyState).toBe('ended');
    expect(w.reached).toEqual([null]);
  });

  it.each([
    ['while the capture opens', 0],
    ['while the first frame is awaited', 1],
  ])('stopped %s, the start fails with КамераОтменена and its capture is stopped', async (_when, stage) => {
    const w = world();
    const start = w.side.startCamera(undefined, 'user', undefined, guard);
    await settle();
    if (stage === 1) {
      w.openCapture();
      await settle();
    }
    const stop = w.side.stopCamera();
    if (stage === 0) w.openCapture();
    const failure = await failureOf(start);
    await stop;
    expect(failure?.name).toBe('КамераОтменена');
    expect(w.captured[0]!.readyState).toBe('ended');
    expect(w.room.camera).toBeNull();
    expect(w.side.waiting).toBeNull();
  });

  it('with permission granted a hung start fails after 30 s with CameraTimeoutError and its late capture is stopped', async () => {
    const w = world('granted');
    const start = failureOf(w.side.startCamera(undefined, 'user', undefined, guard));
    await vi.advanceTimersByTimeAsync(29_999);
    let settled = false;
    void start.then(() => (settled = true));
    await settle();
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect((await start)?.name).toBe('CameraTimeoutError');
    w.openCapture();
    await settle();
    expect(w.captured[0]!.readyState).toBe('ended');
    expect(w.room.camera).toBeNull();
  });

  it('with a permission prompt open never times out', async () => {
    const w = world('prompt');
    const start = w.side.startCamera(undefined, 'user', undefined, guard);
    let settled = false;
    void start.then(
      () => (settled = true),
      () => (settled = true),
    );
    await vi.advanceTimersByTimeAsync(600_000);
    expect(settled).toBe(false);
    w.openCapture();
    await settle();
    w.showFrame();
    await start;
    expect(w.room.camera).not.toBeNull();
  });

  it('with a background where backgrounds cannot run stays off and says why', async () => {
    const w = world('granted', null);
    const said: string[] = [];
    const failure = await failureOf(w.side.startCamera(undefined, 'user', { choice: { вид: 'размытие' }, say: (text) => said.push(text) }, guard));
    expect(failure?.name).toBe('ФонНеВстал');
    expect(said).toEqual([NO_BACKGROUND_HERE]);
    expect(w.captured).toEqual([]);
  });

  it('a start whose caller lost interest fails with КамераОтменена and stops its capture', async () => {
    const w = world();
    let wanted = true;
    const start = w.side.startCamera(undefined, 'user', undefined, { current: () => wanted });
    await settle();
    w.openCapture();
    await settle();
    wanted = false;
    w.showFrame();
    expect((await failureOf(start))?.name).toBe('КамераОтменена');
    expect(w.captured[0]!.readyState).toBe('ended');
    expect(w.room.camera).toBeNull();
  });
});

describe('switching and flipping', () => {
  it('a flip reports the facing the track took', async () => {
    const w = world();
    await started(w);
    expect(await w.side.flipCamera('environment')).toBe('user');
    expect(w.restart).toHaveBeenCalledWith({ facingMode: 'environment' });
  });

  it('a switch that broke the camera turns it off with CameraSwitchLostError', async () => {
    const w = world();
    await started(w);
    w.restart.mockImplementationOnce(async () => {
      w.captured[0]!.stop();
      throw new Error('device lost');
    });
    const failure = (await failureOf(w.side.switchCamera('other'))) as Error | null;
    expect(failure?.name).toBe('CameraSwitchLostError');
    expect((failure?.cause as Error).message).toBe('device lost');
    expect(w.room.camera).toBeNull();
  });

  it('a failed switch that left the camera live keeps it on', async () => {
    const w = world();
    await started(w);
    w.restart.mockRejectedValueOnce(Object.assign(new Error('busy'), { name: 'NotReadableError' }));
    expect((await failureOf(w.side.switchCamera('other')))?.name).toBe('NotReadableError');
    expect(w.room.camera).not.toBeNull();
  });

  it('a switch hanging past 30 s turns the camera off with CameraTimeoutError', async () => {
    const w = world('granted');
    await started(w);
    w.restart.mockImplementationOnce(() => new Promise(() => undefined));
    const failure = failureOf(w.side.switchCamera('other'));
    await vi.advanceTimersByTimeAsync(30_000);
    expect((await failure)?.name).toBe('CameraTimeoutError');
    expect(w.room.camera).toBeNull();
  });
});
