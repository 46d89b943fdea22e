// What the store asks of the page's voice side. The voice store registers itself here when it
// loads; until then the call work that needs it is skipped.
import type { VoiceCallSession } from '../shared/wire/voice';

export interface ГолосСтора {
  /** The voice store's call: its room or conversation, whether it is connected, and its kind. */
  звонок(): { channelId: string | null; connected: boolean; kind: 'channel' | 'dm' | null };
  currentVoiceCallSession(): VoiceCallSession | null;
  callInvitationLedger: {
    hasRealm(actor: string): boolean;
    settle(actor: string, frame: Record<string, unknown>): void;
  };
  rememberDmContinuation(frame: Record<string, unknown>, actor: string, isCurrent: () => boolean): void;
  /** Stops the incoming ring sound and closes the call's system notification. */
  затихнуть(channelId: string): void;
  join(channelId: string, name: string, kind: 'channel' | 'dm', unused: undefined, options: { входРешён?: () => void }): void;
}

let voice: ГолосСтора | null = null;

export function подключитьГолос(next: ГолосСтора | null): void {
  voice = next;
}

export const голос = (): ГолосСтора | null => voice;
