// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import { setupRestStub } from '../core/restStubForTests';
import { voiceSeq } from './currentRoom';
import { freshVoice } from './freshVoiceForTests';
import { handlersFor } from './roomHandlers';
import type { ListenOnlyReason, RoomUpdate } from './roomSeam';
import { useVoice } from './useVoice';

setupRestStub();

beforeEach(() => {
  freshVoice();
  useVoice.setState({ connected: true, channelId: 'v1', channelName: 'Общий', kind: 'channel', selfMuted: false, selfDeafened: false });
});

describe("the room's listen-only reports", () => {
  const report = (handlers: ReturnType<typeof handlersFor>, reason: ListenOnlyReason | null) =>
    handlers.onUpdate({ participants: [], listenOnly: reason !== null, listenOnlyПричина: reason } as unknown as RoomUpdate);

  it.each<[string, (ListenOnlyReason | null)[], boolean]>([
    ['the room gives the right back', ['сервер', null], true],
    ['the room never took it', [null, null], false],
    ['the channel lets the user speak again', ['канал', null], false],
  ])('%s: the microphone is left muted only after listening by the room', (_name, reasons, muted) => {
    const handlers = handlersFor(voiceSeq());
    for (const reason of reasons) report(handlers, reason);
    expect(useVoice.getState()).toMatchObject({ listenOnly: false, selfMuted: muted });
  });
});

describe("the room's participants", () => {
  it('an update with the same people afresh keeps the shown list; a change replaces it', () => {
    const handlers = handlersFor(voiceSeq());
    const anna = (speaking: boolean) => ({ identity: 'anna', speaking, muted: false, sharingScreen: false, camOn: false, volume: 1, volumeBlocked: null, isLocal: false });
    const report = (speaking: boolean) => handlers.onUpdate({ participants: [anna(speaking)], listenOnly: false, listenOnlyПричина: null } as unknown as RoomUpdate);
    report(false);
    const shown = useVoice.getState().participants;
    report(false);
    expect(useVoice.getState().participants).toBe(shown);
    report(true);
    expect(useVoice.getState().participants).toEqual([anna(true)]);
    expect(useVoice.getState().participants).not.toBe(shown);
  });
});
