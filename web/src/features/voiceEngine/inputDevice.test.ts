// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import type { RoomHandlers } from '../../store/voice';

vi.stubGlobal('RTCPeerConnection', class {});
const { VoiceConnection } = await import('./voiceConnection');

const handlers = new Proxy({}, { get: () => () => undefined }) as RoomHandlers;
const settle = () => new Promise((done) => setTimeout(done, 0));

function connectionWithMicrophone() {
  const connection = new VoiceConnection(handlers);
  const steps: string[] = [];
  const switches: (() => void)[] = [];
  const media = { readyState: 'live', enabled: true, getSettings: () => ({ deviceId: 'mic' }) };
  const track = {
    isMuted: false,
    mediaStreamTrack: media,
    mute: async () => void (steps.push('mute'), (track.isMuted = true)),
    unmute: async () => void (steps.push('unmute'), (track.isMuted = false)),
    stop: () => void steps.push('stop'),
  };
  const inner = connection as unknown as { micTrack: unknown; room: { switchActiveDevice(kind: string, device: string): Promise<boolean> } };
  inner.micTrack = track;
  inner.room.switchActiveDevice = (_kind, device) =>
    new Promise((resolve) => {
      steps.push(`switch ${device}`);
      switches.push(() => resolve(true));
    });
  return { connection, steps, switches };
}

describe('a change of the input device', () => {
  it('holds the microphone shut around the switch, and of the changes queued behind it only the newest runs', async () => {
    const { connection, steps, switches } = connectionWithMicrophone();
    const first = connection.setInputDevice('headset');
    await settle();
    const second = connection.setInputDevice('webcam');
    const third = connection.setInputDevice('desk');
    await settle();
    expect(steps).toEqual(['mute', 'switch headset']);
    switches[0]();
    await first;
    await settle();
    expect(steps).toEqual(['mute', 'switch headset', 'unmute', 'mute', 'switch desk']);
    switches[1]();
    await Promise.all([second, third]);
    expect(steps.at(-1)).toBe('unmute');
    await connection.disconnect('test');
  });
});
