// The room of the current call and the counter that tells a connection's late callbacks apart.
import type { VoiceRoom } from './roomSeam';

let room: VoiceRoom | null = null;
let seq = 0;
let removedSeq = -1;

export const currentRoom = (): VoiceRoom | null => room;
export const voiceSeq = (): number => seq;

/** Starts a new connection epoch; the callbacks of every older one are ignored from now on. */
export function nextVoiceSeq(): number {
  seq += 1;
  return seq;
}

export function setCurrentRoom(next: VoiceRoom | null): void {
  room = next;
}

/** The room removed the current call, which ends shortly; nothing announces it meanwhile. */
export function markRemoved(): void {
  removedSeq = seq;
}

export const justRemoved = (): boolean => removedSeq === seq;
