// A room of the seam for the store's tests: every member answers at once, `calls` records what the
// store asked of it, and a test overrides the members it scripts.
import type { RoomHandlers, VoiceRoom, VoiceRoomFactory } from './roomSeam';

export interface FakeRoomRecord {
  handlers: RoomHandlers | null;
  calls: [string, ...unknown[]][];
}

export function fakeRoomFactory(record: FakeRoomRecord, overrides: Partial<VoiceRoom> = {}): VoiceRoomFactory {
  return (handlers) => {
    record.handlers = handlers;
    const note =
      <T>(name: string, answer: T) =>
      (...args: unknown[]): T => {
        record.calls.push([name, ...args]);
        return answer;
      };
    return {
      prepare: note('prepare', undefined),
      connect: note('connect', Promise.resolve()),
      disconnect: note('disconnect', Promise.resolve()),
      applyMic: note('applyMic', Promise.resolve()),
      setDeafened: note('setDeafened', undefined),
      setParticipantVolume: note('setParticipantVolume', undefined),
      setScreenVolume: note('setScreenVolume', undefined),
      setPttFollow: note('setPttFollow', undefined),
      setOutputVolume: note('setOutputVolume', undefined),
      setInputDevice: note('setInputDevice', Promise.resolve()),
      setOutputDevice: note('setOutputDevice', Promise.resolve('доехал' as const)),
      setAudioConstraints: note('setAudioConstraints', Promise.resolve()),
      refreshMicProcessing: note('refreshMicProcessing', Promise.resolve()),
      повторитьDeepFilterНаМикрофоне: note('повторитьDeepFilterНаМикрофоне', Promise.resolve()),
      localLevel: () => 0,
      pageMicLevel: () => 0,
      liveInputLabel: () => null,
      обновитьБлокировки: note('обновитьБлокировки', undefined),
      resetJitterBuffers: note('resetJitterBuffers', 1),
      startAudio: note('startAudio', Promise.resolve(true)),
      повторитьМикрофон: note('повторитьМикрофон', Promise.resolve(true)),
      вернутьМикрофонПослеОтката: note('вернутьМикрофонПослеОтката', Promise.resolve(true)),
      regional: { identity: () => null, pageProof: () => null, publication: () => null, requestRoute: note('requestRegionalRoute', false) },
      ...overrides,
    };
  };
}

export const callsOf = (record: FakeRoomRecord, name: string): unknown[][] => record.calls.filter(([called]) => called === name).map(([, ...args]) => args);
