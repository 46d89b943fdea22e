// Voice rooms and calls: rosters and room names, the ringing and incoming calls, and the voice
// channel's text chat.
import type { VoiceUser } from '../core/types';

export interface CallsState {
  voiceStates: Record<string, VoiceUser[]>;
  voiceStateCuts: Record<string, number>;
  voiceProjectionRealm: string | null;
  voiceRosterVersion: number;
  liveMediaVersion: number;
  voiceStarts: Record<string, number>;
  incomingCall: Record<string, unknown> | null;
  звоним: Record<string, Record<string, { до: number; моноДо?: number; повтор?: boolean }>>;
  voiceInvite: Record<string, unknown> | null;
  чатГолосового: string | null;
  чатГолосовогоНаЭкране: boolean;
  voiceNames: Record<string, string>;
}

export const initialCallsState = (): CallsState => ({
  voiceStates: {},
  voiceStateCuts: {},
  voiceProjectionRealm: null,
  voiceRosterVersion: 0,
  liveMediaVersion: 0,
  voiceStarts: {},
  incomingCall: null,
  звоним: {},
  voiceInvite: null,
  чатГолосового: null,
  чатГолосовогоНаЭкране: false,
  voiceNames: {},
});
