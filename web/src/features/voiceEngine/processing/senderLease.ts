// While a live microphone is re-processed, the room hears silence, never the raw capture: the new
// raw capture is disabled and a disabled clone of it takes the sender before the processor starts;
// the processed track replaces the clone once it stands.

import { within } from '../stageLimit';

export const LEASE_LIMIT_MS = 3_000;

export interface LeaseSender {
  readonly track: MediaStreamTrack | null;
  replaceTrack(track: MediaStreamTrack | null): Promise<void>;
}

export interface SenderLease {
  sender: LeaseSender;
  /** A disabled clone of the new raw capture. */
  silence: MediaStreamTrack;
  raw: MediaStreamTrack;
  pending: boolean;
}

export async function leaseSilentSender(sender: LeaseSender, raw: MediaStreamTrack): Promise<SenderLease> {
  raw.enabled = false;
  const silence = raw.clone();
  silence.enabled = false;
  const lease: SenderLease = { sender, silence, raw, pending: true };
  try {
    await within(sender.replaceTrack(silence), LEASE_LIMIT_MS, 'тихий выход перед обработкой');
  } catch (error) {
    silence.stop();
    throw error;
  }
  lease.pending = false;
  return lease;
}

/** The processed track takes the sender from the silent clone, which then goes. */
export async function endLease(lease: SenderLease, processed: MediaStreamTrack): Promise<void> {
  await within(lease.sender.replaceTrack(processed), LEASE_LIMIT_MS, 'обработанный выход');
  lease.silence.stop();
}
