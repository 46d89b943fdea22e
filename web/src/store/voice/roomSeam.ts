// Where the store meets the engine that carries a call's media: the engine module provides a room
// factory when it loads; a join without one fails like a room that cannot be reached.
import type { Participant } from './state';

export interface RoomGate {
  deliberateMute: boolean;
  gateOpen: boolean;
}

export interface RoomHandlers {
  /** Read-outs of the room for the store. */
  onUpdate(update: { participants?: Participant[]; reconnecting?: boolean }): void;
  /** The room ended the call by itself (lost for good, removed, taken over by another device). */
  onEnded(by: 'lost' | 'removed' | 'device'): void;
}

export interface VoiceRoom {
  connect(url: string, token: string, gate: RoomGate): Promise<void>;
  disconnect(reason: string): Promise<void>;
  applyMic(gate: RoomGate): void;
  setDeafened(deafened: boolean): void;
  setVolume(identity: string, volume: number): void;
  /** Takes another microphone or output for the call. */
  useDevice(flow: 'audioinput' | 'audiooutput', deviceId: string): void;
}

export type VoiceRoomFactory = (handlers: RoomHandlers) => VoiceRoom;

let factory: VoiceRoomFactory | null = null;

/** Registers the engine; the returned call unregisters it unless it was replaced meanwhile. */
export function provideVoiceRoom(next: VoiceRoomFactory): () => void {
  factory = next;
  return () => {
    if (factory === next) factory = null;
  };
}

export const voiceRoomFactory = (): VoiceRoomFactory | null => factory;

export class RoomUnavailable extends Error {
  constructor() {
    super('voice-room-unavailable');
    this.name = 'RoomUnavailable';
  }
}
