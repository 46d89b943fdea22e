// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import type { RoomHandlers } from '../../store/voice';

vi.stubGlobal('RTCPeerConnection', class {});
const { VoiceConnection } = await import('./voiceConnection');

const handlers = new Proxy({}, { get: () => () => undefined }) as RoomHandlers;
const settle = () => new Promise((done) => setTimeout(done, 0));

function connectionWithMicrophone(muted = false) {
  const connection = new VoiceConnection(handlers);
  const steps: string[] = [];
  const switches: (() => void)[] = [];
  let device = 'mic';
  let wanted = device;
  const media = { readyState: 'live', enabled: true, getSettings: () => ({ deviceId: device }) };
  // As the SDK: a held-shut track only notes the device; a restart opens it.
  const track = {
    isMuted: muted,
    mediaStreamTrack: media,
    mute: async () => void (steps.push('mute'), (track.isMuted = true)),
    unmute: async () => void (steps.push('unmute'), (track.isMuted = false)),
    restartTrack: async () => void (steps.push('restart'), (device = wanted)),
    stop: () => void steps.push('stop'),
  };
  const inner = connection as unknown as { mic: { track: unknown }; room: { switchActiveDevice(kind: string, device: string): Promise<boolean> } };
  inner.mic.track = track;
  inner.room.switchActiveDevice = (_kind, next) =>
    new Promise((resolve) => {
      steps.push(`switch ${next}`);
      wanted = next;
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
    await settle();
    expect(steps).toEqual(['mute', 'switch headset', 'restart', 'unmute', 'mute', 'switch desk']);
    switches[1]();
    // Each change answers once the line of changes behind it has settled.
    await Promise.all([first, second, third]);
    expect(steps.slice(-2)).toEqual(['restart', 'unmute']);
    await connection.disconnect('test');
  });

  it('opens the chosen device at once while the user is muted, left shut, so an unmute only lets the sound through', async () => {
    const { connection, steps, switches } = connectionWithMicrophone(true);
    (connection as unknown as { lastGate: { deliberateMute: boolean } }).lastGate.deliberateMute = true;
    const switching = connection.setInputDevice('headset');
    await settle();
    switches[0]();
    await switching;
    expect(steps).toEqual(['switch headset', 'restart']);
    await connection.disconnect('test');
  });

  it('leaves the capture alone when the chosen device is the one it runs on', async () => {
    const { connection, steps, switches } = connectionWithMicrophone();
    const switching = connection.setInputDevice('mic');
    await settle();
    switches[0]();
    await switching;
    expect(steps).toEqual(['mute', 'switch mic', 'unmute']);
    await connection.disconnect('test');
  });
});
