// DeepFilterNet refused by one microphone: remembered for that capture's device alone, so another
// microphone still gets the model, until the user retries, chooses it again or changes the input.
import { trackSettings } from './trackSettings';

export interface MicRefusal {
  причина: string;
  /** "{deviceId}|{groupId}" of the capture that refused. */
  микрофон: string;
}

const text = (value: unknown) => (typeof value === 'string' ? value : '');

/** "{deviceId}|{groupId}" of a capture, empty parts when the browser does not say. */
export function micKey(raw: MediaStreamTrack): string {
  const settings = trackSettings(raw);
  return `${text(settings?.deviceId)}|${text(settings?.groupId)}`;
}

export class MicRefusalMark {
  private mark: MicRefusal | null = null;

  record(микрофон: string, причина: string): void {
    this.mark = { причина, микрофон };
  }

  /** The refusal's reason when this capture is the one that refused, else null. */
  reasonFor(raw: MediaStreamTrack | null): string | null {
    return raw && this.mark?.микрофон === micKey(raw) ? this.mark.причина : null;
  }

  /** Answers whether there was a refusal to forget. */
  forget(): boolean {
    const had = this.mark !== null;
    this.mark = null;
    return had;
  }
}
