// @vitest-environment jsdom
import { RoomEvent } from 'livekit-client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ScreenSide } from './screenSide';

function fakeRoom() {
  const handlers = new Map<string, (...args: unknown[]) => void>();
  const room = {
    remoteParticipants: new Map(),
    localParticipant: { identity: 'petr', permissions: undefined, publishData: vi.fn(async () => undefined) },
    on(event: string, handler: (...args: unknown[]) => void) {
      handlers.set(event, handler);
      return room;
    },
  };
  return { room, fire: (event: RoomEvent, ...args: unknown[]) => handlers.get(event)?.(...args) };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('share topics', () => {
  it('shows a sharer\'s clamp on "sharePinch" until it expires, and ignores what is not one', () => {
    const { room, fire } = fakeRoom();
    const onScreenClamps = vi.fn();
    new ScreenSide({ room: room as never, handlers: { onScreenClamps }, blocked: () => false, closed: () => false, reconnecting: () => false, emit: vi.fn(), roomUrl: () => null });
    const anna = { identity: 'anna~v', permissions: undefined };
    fire(RoomEvent.DataReceived, new TextEncoder().encode('cpu'), anna, 0, 'sharePinch');
    expect(onScreenClamps).toHaveBeenLastCalledWith(new Map([['anna', 'cpu']]));
    fire(RoomEvent.DataReceived, new TextEncoder().encode('gpu-hot'), anna, 0, 'sharePinch');
    expect(onScreenClamps).toHaveBeenCalledTimes(1);
  });

  it('takes a viewer\'s "vp8" on "shareKey" only while sharing and only as the 3-byte text', () => {
    const { room, fire } = fakeRoom();
    const side = new ScreenSide({ room: room as never, handlers: {}, blocked: () => false, closed: () => false, reconnecting: () => false, emit: vi.fn(), roomUrl: () => null });
    const asks = vi.spyOn(side.share, 'viewerAsksVp8');
    const anna = { identity: 'anna', permissions: undefined };
    fire(RoomEvent.DataReceived, new TextEncoder().encode('vp8'), anna, 0, 'shareKey');
    expect(asks).not.toHaveBeenCalled();
    vi.spyOn(side.share, 'sharing', 'get').mockReturnValue(true);
    fire(RoomEvent.DataReceived, new TextEncoder().encode('vp8 please'), anna, 0, 'shareKey');
    fire(RoomEvent.DataReceived, new TextEncoder().encode('vp8'), anna, 0, 'shareKey');
    expect(asks).toHaveBeenCalledTimes(1);
    expect(asks).toHaveBeenCalledWith('anna');
  });
});

describe('the received screens in a poll', () => {
  it("reads the poll's own statistics when it has them, and asks the connections only when it has none", async () => {
    const { room } = fakeRoom();
    const side = new ScreenSide({ room: room as never, handlers: {}, blocked: () => false, closed: () => false, reconnecting: () => false, emit: vi.fn(), roomUrl: () => null });
    const getStats = vi.fn(async () => new Map());
    const pcs = [{ connectionState: 'connected', getStats }, { connectionState: 'closed', getStats }] as unknown as RTCPeerConnection[];
    await side.poll(pcs, true, [new Map() as unknown as RTCStatsReport]);
    expect(getStats).not.toHaveBeenCalled();
    await side.poll(pcs, true, null);
    expect(getStats).toHaveBeenCalledTimes(1);
  });
});
