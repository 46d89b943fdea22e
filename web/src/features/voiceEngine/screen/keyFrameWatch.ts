// Whether our own encoder answers viewers' key-frame requests: requests that pile up for 5 s while
// frames go out without a key frame mean new and lagging viewers see black.
const WAIT_MS = 5000;
const WARN_SPACING_MS = 60_000;

export interface KeyFrameRecord {
  запросов: number;
  опорных: number;
  кадров: number;
  когда: number;
  просьба: number | null;
  сказано: number;
}

export class KeyFrameWatch {
  private record: KeyFrameRecord | null = null;

  /** One poll's totals; answers the warning to log, or null. */
  сверитьОпорные(requests: number, keyFrames: number, frames: number, encoder: string | null, now: number): string | null {
    const record = this.record;
    if (!record || keyFrames > record.опорных || requests < record.запросов || frames < record.кадров) {
      this.record = { запросов: requests, опорных: keyFrames, кадров: frames, когда: now, просьба: null, сказано: record?.сказано ?? -Infinity };
      return null;
    }
    if (requests > record.запросов && record.просьба === null) record.просьба = now;
    const newRequests = requests - record.запросов;
    const newFrames = frames - record.кадров;
    if (newRequests < 2 || newFrames <= 0 || record.просьба === null || now - record.просьба < WAIT_MS || now - record.сказано < WARN_SPACING_MS) return null;
    record.сказано = now;
    const seconds = Math.round((now - record.когда) / 1000);
    return `[показ] кодировщик ${encoder ?? '?'} не отвечает на просьбу об опорном кадре: запросов +${newRequests} за ${seconds} с, кадров +${newFrames}, опорных 0 — новые и отставшие зрители видят чёрное`;
  }
}
