// Brings the microphone back to the stored device when the capture fell to another one (the
// stored device was missing at the time): every 15 s, at most twice until the devices change.

export const MIC_PIN_PERIOD_MS = 15_000;
export const MIC_PIN_ATTEMPTS = 2;

export interface LiveInput {
  deviceId: string | null;
  groupId: string | null;
}

type InputInfo = Pick<MediaDeviceInfo, 'deviceId' | 'groupId' | 'kind'>;

/** The stored real device is present and the live capture runs on another device of another group. */
export function pinWanted(stored: string | null, attempts: number, live: LiveInput | null, devices: InputInfo[]): boolean {
  if (!stored || stored === 'default' || stored === 'communications' || attempts >= MIC_PIN_ATTEMPTS || !live) return false;
  const wanted = devices.find((device) => device.kind === 'audioinput' && device.deviceId === stored);
  if (!wanted || live.deviceId === stored) return false;
  return !wanted.groupId || wanted.groupId !== live.groupId;
}

export interface MicPinDeps {
  stored(): string | null;
  live(): LiveInput | null;
  devices(): Promise<InputInfo[]>;
  pin(deviceId: string): Promise<void>;
}

export class MicPin {
  private attempts = 0;
  private timer: ReturnType<typeof setInterval> | null = null;
  private running = false;

  constructor(private readonly deps: MicPinDeps) {}

  start(): void {
    this.stop();
    this.timer = setInterval(() => void this.tick(), MIC_PIN_PERIOD_MS);
  }

  stop(): void {
    if (this.timer !== null) clearInterval(this.timer);
    this.timer = null;
  }

  /** A devicechange: the stored device may be back, so it gets its attempts again. */
  resetAttempts(): void {
    this.attempts = 0;
  }

  async tick(): Promise<void> {
    if (this.running) return;
    this.running = true;
    try {
      const stored = this.deps.stored();
      const live = this.deps.live();
      if (!stored || !live || this.attempts >= MIC_PIN_ATTEMPTS) return;
      const devices = await this.deps.devices().catch(() => []);
      if (this.timer === null || !pinWanted(stored, this.attempts, this.deps.live(), devices)) return;
      this.attempts += 1;
      await this.deps.pin(stored);
    } catch (error) {
      console.warn('[mic] возврат на выбранный микрофон не удался:', error);
    } finally {
      this.running = false;
    }
  }
}
