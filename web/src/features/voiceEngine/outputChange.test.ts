// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import type { RoomHandlers } from '../../store/voice';

vi.stubGlobal('RTCPeerConnection', class {});
const { VoiceConnection } = await import('./voiceConnection');

// Every handler of the store does nothing here.
const handlers = new Proxy({}, { get: () => () => undefined }) as RoomHandlers;

function connectionWithHeldSwitches() {
  const connection = new VoiceConnection(handlers);
  const switches: { device: string; release: () => void }[] = [];
  const room = (connection as unknown as { room: { switchActiveDevice(kind: string, device: string): Promise<boolean> } }).room;
  room.switchActiveDevice = (_kind, device) => new Promise((resolve) => switches.push({ device, release: () => resolve(true) }));
  return { connection, switches };
}

const settle = () => new Promise((done) => setTimeout(done, 0));

describe('a change of the output device', () => {
  it('runs after the earlier one, and one overtaken while it waited does nothing', async () => {
    const { connection, switches } = connectionWithHeldSwitches();
    const first = connection.setOutputDevice('speakers');
    await settle();
    const second = connection.setOutputDevice('headset');
    const third = connection.setOutputDevice('default');
    await settle();
    expect(switches.map((entry) => entry.device)).toEqual(['speakers']);
    switches[0].release();
    expect(await first).toBe('не доехал');
    expect(await second).toBe('не доехал');
    await settle();
    expect(switches.map((entry) => entry.device)).toEqual(['speakers', 'default']);
    switches[1].release();
    expect(await third).toBe('доехал');
    await connection.disconnect('test');
  });

  it('a change asked after the call closed does not reach the room', async () => {
    const { connection, switches } = connectionWithHeldSwitches();
    await connection.disconnect('test');
    expect(await connection.setOutputDevice('headset')).toBe('не доехал');
    expect(switches).toEqual([]);
  });
});
