// The engine's confirmation of a quality change: when the icon or the SDK's level changes, one more
// update goes out 5 s later, so the store can show a worse level once it has lasted that long even
// when nothing else moves.
import type { QualityLevel } from '../../store/voice';

export const QUALITY_CONFIRM_MS = 5000;

export class QualityConfirmation {
  private last: { icon: QualityLevel; sdk: QualityLevel } | null = null;
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(private readonly onDue: () => void) {}

  /** Takes the levels of an update; a change re-arms the confirmation. */
  note(icon: QualityLevel, sdk: QualityLevel): void {
    if (this.last?.icon === icon && this.last.sdk === sdk) return;
    this.last = { icon, sdk };
    this.stop();
    this.timer = setTimeout(() => {
      this.timer = null;
      this.onDue();
    }, QUALITY_CONFIRM_MS);
  }

  stop(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }
}
