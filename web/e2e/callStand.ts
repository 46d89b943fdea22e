// What the call tests share: Chromium's fake microphone playing a file, and a signed-in page
// whose stand-in service grants the local media room.
import { control, signedInAgain, type Harness } from './harness';
import type { StandRoom } from './standRoom';

/** Browser flags for a fake microphone that loops `wav` and plays sound without a gesture. */
export const fakeMicrophoneFlags = (wav: string): string[] => [
  '--use-fake-ui-for-media-stream',
  '--use-fake-device-for-media-stream',
  `--use-file-for-fake-audio-capture=${wav}`,
  '--autoplay-policy=no-user-gesture-required',
];

/** A signed-in page (one sign-in for the file) with the seed and the media room configured, without DTX. */
export async function signedInWithRoom(h: Harness, room: StandRoom): Promise<void> {
  await signedInAgain(h);
  await control(h.service, 'seed', {});
  await control(h.service, 'config', { voiceRoom: { url: room.ws, apiKey: room.apiKey, apiSecret: room.apiSecret }, voiceDtx: false });
}
