// The user's camera in a call: turning it on (captured, its first frame seen, then published),
// switching and flipping it, and turning it off so that nothing of it goes out afterwards. One
// operation runs at a time; every step after an await checks the revision, which each stop bumps,
// and undoes its own capture when it lost.
import type { BackgroundRequest, CameraBackgrounds } from './cameraBackgrounds';
import { cameraConstraints, captureCamera } from './cameraCapture';
import { BACKGROUND_FAILED, CANCELLED, SWITCH_LOST, cancelled, errorName, namedError, pending, unavailable } from './cameraErrors';
import { BUSY_LIMIT_MS, CAMERA_LIMIT_MS, cameraPermission, withinCameraLimit } from './cameraLimit';
import type { CameraRoom, PublishedCamera } from './cameraRoom';
import { CAMERA_CLAIM_KBIT } from './publishOptions';
import { cameraSendNote, cameraSendSnapshot, type CameraSendSnapshot, type StatsReport } from './sendStats';
import { guardSender } from './senderGuard';
import { verifyCameraFrame, type VerifyOptions } from './verifyCameraFrame';

export const SETTLE_MS = 5000;
export const NO_BACKGROUND_HERE = 'Камера не включена: фон здесь недоступен. Выбранный фон сохранён. Чтобы включить камеру без фона, выберите «Нет» в настройках камеры.';

const OFF_WITHOUT_BACKGROUND = 'Фон здесь недоступен, поэтому камера выключена — иначе все увидели бы вашу комнату. Выбор фона сохранён. Чтобы включить камеру без фона, выберите «Нет» в настройках камеры.';

export type Facing = 'user' | 'environment';

export interface CameraStartGuard {
  current(): boolean;
  /** Receives the one way to undo this start's capture. */
  bindRetirement?(undo: () => void): void;
  onWaiting?(waiting: boolean): void;
}

/** What the camera uses of the page; the browser's own unless a test hands its own. */
export interface CameraPlatform {
  capture(constraints: MediaTrackConstraints, isCurrent: () => boolean, cancelError: () => Error): Promise<MediaStreamTrack>;
  verify(track: MediaStreamTrack, options: VerifyOptions): Promise<void>;
  permission(): Promise<string | null>;
  /** The call's backgrounds; none where the page offers none. */
  backgrounds: CameraBackgrounds | null;
}

export const browserCameraPlatform = (backgrounds: CameraBackgrounds | null): CameraPlatform => ({
  capture: captureCamera,
  verify: verifyCameraFrame,
  permission: cameraPermission,
  backgrounds,
});

/** Waits at most `ms` for a step that may hang; its failure is only logged. */
async function settle(step: Promise<unknown>, what: string, ms = SETTLE_MS): Promise<void> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  await Promise.race([step.catch((error: unknown) => console.warn(`[камера] ${what} не удалось:`, error)), new Promise((done) => (timer = setTimeout(done, ms)))]);
  clearTimeout(timer);
}

export class CameraSide {
  cameraRevision = 0;
  /** The user stopped the camera (and nothing started it since). */
  stopped = false;
  /** A capture made but not yet published. */
  waiting: MediaStreamTrack | null = null;
  private stopRunning: Promise<void> | null = null;
  private busy = false;
  private runningUndo: (() => void) | null = null;
  private readonly guards: (() => void)[] = [];
  private published: PublishedCamera | null = null;
  /** The camera the backgrounds are bound to. */
  private backgroundCamera: PublishedCamera | null = null;
  private ownView: { track: MediaStreamTrack; facing: string | undefined; stream: MediaStream } | null = null;
  private previousReport: { sender: RTCRtpSender; report: StatsReport } | null = null;

  constructor(
    private readonly room: CameraRoom,
    private readonly platform: CameraPlatform = browserCameraPlatform(null),
  ) {}

  private backgroundsSupported(): boolean {
    return this.platform.backgrounds?.supported() ?? false;
  }

  /** One operation at a time, and none while a stop runs. */
  private async locked<T>(operation: () => Promise<T>): Promise<T> {
    if (this.busy || this.stopRunning) throw pending();
    this.busy = true;
    try {
      return await operation();
    } finally {
      this.busy = false;
    }
  }

  private limitMs(): number {
    return this.platform.backgrounds?.busy() ? BUSY_LIMIT_MS : CAMERA_LIMIT_MS;
  }

  startCamera(deviceId: string | undefined, facing: Facing | undefined, background: BackgroundRequest | undefined, guard: CameraStartGuard): Promise<void> {
    return this.locked(async () => {
      const revision = this.cameraRevision;
      let current = true;
      let expired = false;
      // Once false it stays false: a start that lost never becomes current again.
      const isCurrent = () => (current &&= !expired && this.room.connected() && revision === this.cameraRevision && guard.current());
      this.releaseGuards();
      this.stopped = false;
      try {
        const withBackground = background && background.choice.вид !== 'нет' ? background : undefined;
        if (withBackground && !this.backgroundsSupported()) {
          withBackground.say(NO_BACKGROUND_HERE);
          throw namedError(BACKGROUND_FAILED, 'фон не поддержан');
        }
        if (!isCurrent()) throw cancelled();
        const live = this.liveCamera();
        const permission = await this.platform.permission();
        if (!isCurrent()) throw cancelled();
        if (live) {
          await this.runSourceOperation(live, () => live.restart({ deviceId, facingMode: deviceId ? undefined : facing }));
          this.refreshOwnView();
          return;
        }
        const undo = this.startNew(cameraConstraints(deviceId, facing), isCurrent, guard, withBackground);
        this.runningUndo = undo.retire;
        guard.bindRetirement?.(undo.retire);
        try {
          await withinCameraLimit(undo.done, permission, this.limitMs(), () => {
            expired = true;
            undo.retire();
          });
        } catch (error) {
          // Every capture this start made goes with its failure.
          undo.retire();
          throw expired || isCurrent() ? error : cancelled();
        }
        if (!isCurrent()) {
          undo.retire();
          throw cancelled();
        }
      } finally {
        this.runningUndo = null;
      }
    });
  }

  /** Capture, see a first frame, set the background up, publish; `retire` undoes whatever of it happened. */
  private startNew(constraints: MediaTrackConstraints, isCurrent: () => boolean, guard: CameraStartGuard, background: BackgroundRequest | undefined): { done: Promise<void>; retire: () => void } {
    const abort = new AbortController();
    let track: MediaStreamTrack | null = null;
    let prepared: PublishedCamera | null = null;
    let publishing: Promise<PublishedCamera> | null = null;
    let retired = false;
    const retire = () => {
      if (retired) return;
      retired = true;
      this.room.claim(null);
      abort.abort(cancelled());
      if (prepared) this.platform.backgrounds?.bind(null);
      prepared?.stop();
      track?.stop();
      if (this.waiting === track) this.waiting = null;
      // A publication that lands after the start lost is taken down again.
      void publishing?.then((camera) => settle(this.room.unpublish(camera), 'снять опоздавшую публикацию'), () => undefined);
      if (this.published && this.published.track === track) this.published = null;
    };
    const done = (async () => {
      // A retired start lets go of the lock at once; a capture opening after that is stopped on arrival.
      const aborted = new Promise<never>((_, fail) => abort.signal.addEventListener('abort', () => fail(abort.signal.reason), { once: true }));
      aborted.catch(() => undefined);
      const capturing = this.platform.capture(constraints, isCurrent, cancelled);
      void capturing.then((late) => retired && late.stop(), () => undefined);
      track = await Promise.race([capturing, aborted]);
      this.waiting = track;
      track.contentHint = 'motion';
      await this.platform.verify(track, { signal: abort.signal, onWaiting: guard.onWaiting });
      if (!isCurrent()) throw cancelled();
      this.room.claim(CAMERA_CLAIM_KBIT);
      // With a background the mask is the track's processor before anything is sent.
      const setUp = background
        ? async (camera: PublishedCamera) => {
            prepared = camera;
            const backgrounds = this.platform.backgrounds!;
            backgrounds.bind(camera);
            const got = await backgrounds.apply(background);
            if (!isCurrent()) throw cancelled();
            if (got.вид === 'нет') throw namedError(BACKGROUND_FAILED, 'фон не встал');
          }
        : undefined;
      publishing = this.room.publish(track, constraints, setUp);
      const camera = await publishing;
      if (!isCurrent()) throw cancelled();
      if (this.room.current() !== camera || (!background && camera.track !== track) || track.readyState !== 'live') throw unavailable();
      this.waiting = null;
      this.published = camera;
      if (background) this.backgroundCamera = camera;
      this.refreshOwnView();
      this.room.emit();
    })();
    return { done, retire };
  }

  private liveCamera(): PublishedCamera | null {
    const camera = this.room.current();
    return camera && camera.track.readyState === 'live' && !camera.muted() ? camera : null;
  }

  /** A switch, flip or restart of the live camera: limited in time; a camera it broke is let go. */
  private async runSourceOperation(camera: PublishedCamera, operation: () => Promise<void>): Promise<void> {
    const revision = this.cameraRevision;
    const permission = await this.platform.permission();
    let expired = false;
    const running = operation();
    try {
      await withinCameraLimit(running, permission, this.limitMs(), () => {
        expired = true;
        void running.finally(() => camera.track.stop()).catch(() => undefined);
      });
    } catch (error) {
      if (this.stopped || revision !== this.cameraRevision || errorName(error) === CANCELLED) throw error;
      if (!expired && camera.track.readyState === 'live') throw error;
      await this.abandonCamera(camera);
      throw expired ? error : namedError(SWITCH_LOST, 'camera switch lost', error);
    }
  }

  private async abandonCamera(camera: PublishedCamera): Promise<void> {
    this.room.claim(null);
    this.platform.backgrounds?.bind(null);
    this.backgroundCamera = null;
    camera.stop();
    await settle(this.room.unpublish(camera), 'снять брошенную камеру');
    if (this.published === camera) this.published = null;
    this.ownView = null;
    this.room.emit();
  }

  switchCamera(deviceId: string): Promise<void> {
    return this.locked(async () => {
      const camera = this.liveCamera();
      if (!camera) return;
      const revision = this.cameraRevision;
      await this.runSourceOperation(camera, () => camera.restart({ deviceId }));
      if (revision === this.cameraRevision) this.afterSourceChange();
    });
  }

  /** Restarts the camera facing the other way; answers the facing that took effect. */
  flipCamera(facing: Facing): Promise<Facing | null> {
    return this.locked(async () => {
      const camera = this.liveCamera();
      if (!camera) return null;
      const revision = this.cameraRevision;
      await this.runSourceOperation(camera, () => camera.restart({ facingMode: facing }));
      const track = camera.track;
      track.contentHint = 'motion';
      if (revision === this.cameraRevision) this.afterSourceChange();
      const got = track.getSettings().facingMode;
      return got === 'user' || got === 'environment' ? got : null;
    });
  }

  private afterSourceChange(): void {
    this.refreshOwnView();
    this.room.emit();
  }

  /** Turns the camera off; a stop already running is the one returned. */
  stopCamera(): Promise<void> {
    if (this.stopRunning) return this.stopRunning;
    this.cameraRevision += 1;
    this.stopped = true;
    const revision = this.cameraRevision;
    const camera = this.published ?? this.room.current();
    const waiting = this.waiting;
    for (const sender of new Set([camera?.sender()].filter((one): one is RTCRtpSender => one !== undefined))) this.guards.push(guardSender(sender));
    this.runningUndo?.();
    waiting?.stop();
    this.waiting = null;
    this.platform.backgrounds?.bind(null);
    this.backgroundCamera = null;
    camera?.stop();
    this.stopRunning = (async () => {
      if (camera) await settle(this.room.unpublish(camera), 'снять камеру');
      if (revision !== this.cameraRevision) return;
      this.published = null;
      this.ownView = null;
      this.room.emit();
    })().finally(() => (this.stopRunning = null));
    return this.stopRunning;
  }

  private releaseGuards(): void {
    for (const release of this.guards.splice(0)) release();
  }

  /** The own view: one stream per published track and facing, so that a front camera can be mirrored. */
  private refreshOwnView(): void {
    const track = this.room.current()?.track ?? null;
    if (!track || track.readyState !== 'live') {
      this.ownView = null;
      return;
    }
    const facing = track.getSettings().facingMode;
    if (this.ownView && this.ownView.track === track && this.ownView.facing === facing) return;
    this.ownView = { track, facing, stream: new MediaStream([track]) };
  }

  ownStream(): MediaStream | null {
    const track = this.room.current()?.track;
    if (!track || track.readyState !== 'live') return null;
    if (this.ownView?.track !== track) this.refreshOwnView();
    return this.ownView?.stream ?? null;
  }

  async cameraSendStats(): Promise<CameraSendSnapshot | null> {
    const camera = this.liveCamera();
    const sender = camera?.sender();
    if (!camera || !sender) return null;
    const report = await camera.stats();
    if (!report) return null;
    const previous = this.previousReport?.sender === sender ? this.previousReport.report : null;
    this.previousReport = { sender, report };
    return cameraSendSnapshot(report, this.platform.backgrounds?.timings() ?? null, previous);
  }

  async cameraSendNote(): Promise<string | null> {
    return cameraSendNote(await this.cameraSendStats());
  }

  /** A background for the running camera; where backgrounds cannot run the camera must go off. */
  async setCamBackground(background: BackgroundRequest): Promise<void> {
    const camera = this.liveCamera();
    const backgrounds = this.platform.backgrounds;
    if (!camera) return;
    if (!backgrounds || !this.backgroundsSupported()) {
      if (background.choice.вид === 'нет') return;
      background.say(OFF_WITHOUT_BACKGROUND);
      throw namedError(BACKGROUND_FAILED, 'фон не поддержан');
    }
    if (this.backgroundCamera !== camera) {
      backgrounds.bind(camera);
      this.backgroundCamera = camera;
    }
    await backgrounds.apply(background);
  }

  /** The call ends: the camera goes with it. */
  close(): Promise<void> {
    return this.stopCamera();
  }
}
