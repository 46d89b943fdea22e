// The camera's background: turns a choice into mask options, installs or switches the mask on the
// camera track, keeps the raw camera off the sender while it does, lowers the quality or stops the
// camera when the computer cannot keep up, and explains every failure.
import { errorName } from './cameraErrors';
import { backgroundFailureText, MISSING, PRESSURE_TEXT } from './backgroundTexts';
import { holdDark, type Hold } from './holdDark';
import { MaskTimings, type MaskQuality } from './maskTimings';
import { PressureWatch } from './pressure';
import type { GuardedSender } from './senderGuard';

export type BackgroundChoice = { вид: 'нет' } | { вид: 'размытие'; сила?: 'лёгкое' | 'сильное' } | { вид: 'фото' | 'набор' | 'свой'; id: string };

export type MaskOptions = ({ mode: 'background-blur'; blurRadius: number } | { mode: 'virtual-background'; imagePath: string; imageBlob?: Blob }) & { quality: MaskQuality };

/** The mask pipeline as it sits on a camera track. */
export interface MaskHost {
  /** Installs the mask on the track; resolves with the processed track once it runs. */
  install(track: MediaStreamTrack, options: MaskOptions, signal: AbortSignal): Promise<MediaStreamTrack>;
  switchTo(options: MaskOptions, signal: AbortSignal): Promise<void>;
  simplify(): void;
  remove(): Promise<void>;
  installed(): boolean;
  /** Whether the track is the mask's own output (known before `install` resolves). */
  owns(track: MediaStreamTrack): boolean;
}

/** Resolves a choice other than a blur to its picture; a missing own picture fails with CameraBackgroundMissing. */
export type PictureResolver = (choice: Exclude<BackgroundChoice, { вид: 'нет' } | { вид: 'размытие' }>) => Promise<{ imagePath: string; imageBlob?: Blob }>;

export interface ProcessorEvents {
  /** The mask was simplified to keep the sound whole; the background stays. */
  simplified(): void;
  /** A failure's text; `cameraStopped` when the camera had to go off. */
  failed(text: string, cameraStopped: boolean): void;
  stopCamera(): Promise<void>;
}

const SOFT_BLUR = 12;
const STRONG_BLUR = 24;

/** The mask's options for a choice: a blur's radius, or the choice's picture. */
export async function maskOptionsOf(choice: Exclude<BackgroundChoice, { вид: 'нет' }>, pictures: PictureResolver, quality: MaskQuality): Promise<MaskOptions> {
  if (choice.вид === 'размытие') return { mode: 'background-blur', blurRadius: choice.сила === 'лёгкое' ? SOFT_BLUR : STRONG_BLUR, quality };
  return { mode: 'virtual-background', ...(await pictures(choice)), quality };
}

export class BackgroundProcessor {
  quality: MaskQuality = 'precise';
  readonly timings = new MaskTimings();
  private camera: { track: MediaStreamTrack; sender: GuardedSender | undefined } | null = null;
  private current: BackgroundChoice = { вид: 'нет' };
  private revision = 0;
  private abort: AbortController | null = null;
  private hold: Hold | null = null;
  private processed: MediaStreamTrack | null = null;
  private readonly pressure = new PressureWatch();

  constructor(
    private readonly host: MaskHost,
    private readonly pictures: PictureResolver,
    private readonly events: ProcessorEvents,
  ) {}

  /** A new camera track: whatever ran for the old one is dropped. */
  bind(track: MediaStreamTrack | null, sender?: GuardedSender): void {
    this.revision += 1;
    this.abort?.abort();
    this.hold = null;
    this.processed = null;
    this.current = { вид: 'нет' };
    this.camera = track ? { track, sender } : null;
  }

  choice(): BackgroundChoice {
    return this.current;
  }

  /** Applies a choice; a newer request completes an older one silently. */
  async apply(choice: BackgroundChoice): Promise<void> {
    const revision = ++this.revision;
    this.abort?.abort();
    const camera = this.camera;
    if (!camera) return;
    if (choice.вид === 'нет') {
      await this.switchOff();
      return;
    }
    const abort = new AbortController();
    this.abort = abort;
    const hadBackground = this.current.вид !== 'нет';
    this.hold ??= holdDark(camera.track, camera.sender, (track) => track === this.processed || this.host.owns(track));
    try {
      const options = await maskOptionsOf(choice, this.pictures, this.quality);
      if (revision !== this.revision) return;
      if (this.host.installed()) await this.host.switchTo(options, abort.signal);
      else this.processed = await this.host.install(camera.track, options, abort.signal);
      if (revision !== this.revision) return;
      this.current = choice;
      await this.releaseHold();
    } catch (error) {
      if (revision !== this.revision) return;
      const keepOld = errorName(error) !== MISSING && hadBackground && this.host.installed();
      if (keepOld) {
        await this.releaseHold();
        this.events.failed(backgroundFailureText(error, true), false);
        return;
      }
      await this.fail(backgroundFailureText(error, false));
    }
  }

  private async releaseHold(): Promise<void> {
    const hold = this.hold;
    this.hold = null;
    await hold?.release(() => this.processed ?? this.camera?.track ?? null);
  }

  private async switchOff(): Promise<void> {
    this.pressure.reset();
    this.timings.clear();
    this.current = { вид: 'нет' };
    this.processed = null;
    await this.host.remove().catch((error: unknown) => console.warn('[фон камеры] не удалось снять обработку:', error));
    await this.releaseHold();
  }

  /** The camera goes off with the text; the background choice itself stays stored by the owner. */
  private async fail(text: string): Promise<void> {
    this.revision += 1;
    this.abort?.abort();
    this.hold = null;
    await this.switchOff();
    await this.events.stopCamera();
    this.events.failed(text, true);
  }

  /** One processed frame's cost; pressure first simplifies the mask, then stops the camera. */
  frameProcessed(totalMs: number, now: number, quality: MaskQuality = this.quality): void {
    if (this.current.вид === 'нет') return;
    if (quality !== this.quality) {
      this.host.simplify();
      return;
    }
    this.timings.add(totalMs, quality);
    if (!this.pressure.feed(totalMs, now)) return;
    if (this.quality === 'precise') {
      this.quality = 'light';
      this.timings.clear();
      this.host.simplify();
      this.events.simplified();
      return;
    }
    void this.fail(PRESSURE_TEXT);
  }

  /** The running mask failed on its own (a stall, a lost context): nobody may see the room, so the camera goes off. */
  async maskFailed(error: unknown): Promise<void> {
    if (!this.host.installed() && this.current.вид === 'нет') return;
    await this.fail(backgroundFailureText(error, false));
  }

  /** The own pictures changed elsewhere: an own background in use that is gone stops the camera. */
  async recheckOwn(): Promise<void> {
    const current = this.current;
    if (current.вид !== 'свой') return;
    const revision = this.revision;
    try {
      await this.pictures(current);
    } catch (error) {
      if (revision === this.revision && errorName(error) === MISSING) await this.fail(backgroundFailureText(error, false));
    }
  }
}
