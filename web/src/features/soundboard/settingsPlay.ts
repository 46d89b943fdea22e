// Listening on the settings page: a stored sound or a clip of a decoded file, at the user's
// soundboard volume times the output volume, for this page alone.
import { useVoice } from '../../store/voice';
import { soundboardVolume } from './soundboardLink';
import { soundPlayer } from './soundPlayer';
import type { GuildSoundRecord } from '../../shared/wire/soundboard';

const listening = () => soundboardVolume() * useVoice.getState().outputVolume;

export const playStoredSound = (sound: Pick<GuildSoundRecord, 'id' | 'url' | 'startMs' | 'durationMs'>, volume: number) =>
  soundPlayer().previewSound({ s: sound.id, f: sound.url, o: sound.startMs, l: sound.durationMs, v: volume }, listening());

export const playDecodedClip = (buffer: AudioBuffer, startMs: number, lengthMs: number, volume: number) => soundPlayer().previewBuffer(buffer, startMs, lengthMs, volume * listening());

export const decodeForPreview = (bytes: ArrayBuffer): Promise<AudioBuffer | null> => soundPlayer().decodeSound(bytes);
