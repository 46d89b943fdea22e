// One recording from the microphone: the format the recorder takes, the levels every 100 ms, the
// length and size limits, and the finished file (WebM repacked as Ogg) with its waveform.
import { ГОЛОСОВОЕ_БАЙТ_ПРЕДЕЛ, ГОЛОСОВОЕ_ПРЕДЕЛ_С } from '../../../shared/limits';
import { волнаВСтроку } from '../../../shared/messages';
import { webmToOgg } from '../../../shared/audio/webmOgg';
import { levelOf, waveformPoints } from './voiceLevels';

export type MicReason = 'запрещено' | 'нет-микрофона' | 'занят' | 'не-умеет' | 'сбой';
export type StopReason = 'предел' | 'дорожка' | null;

export const FORMATS = [
  { mime: 'audio/ogg;codecs=opus', extension: 'ogg', repack: false, type: 'audio/ogg', bitrate: 32_000 },
  { mime: 'audio/webm;codecs=opus', extension: 'ogg', repack: true, type: 'audio/ogg', bitrate: 32_000 },
  { mime: 'audio/mp4;codecs=mp4a.40.2', extension: 'm4a', repack: false, type: 'audio/mp4', bitrate: 64_000 },
  { mime: 'audio/mp4', extension: 'm4a', repack: false, type: 'audio/mp4', bitrate: 64_000 },
] as const;
export type VoiceFormat = (typeof FORMATS)[number];

export interface VoiceResult {
  файл: File;
  длительность: number;
  точки: Uint8Array;
  waveform: string;
  короткая: boolean;
}

export type StopOutcome = { result: VoiceResult } | { reason: 'сбой' } | { reason: 'упаковка'; сырое: Blob };

export interface Recording {
  format: VoiceFormat;
  /** Seconds since the recorder started. */
  elapsed(): number;
  levels(): readonly number[];
  stop(): Promise<StopOutcome>;
  cancel(): void;
}

export function chooseFormat(): VoiceFormat | null {
  if (typeof MediaRecorder === 'undefined' || typeof navigator.mediaDevices?.getUserMedia !== 'function') return null;
  return FORMATS.find((format) => MediaRecorder.isTypeSupported(format.mime)) ?? null;
}

export function micReason(error: unknown): MicReason {
  const name = error instanceof DOMException || error instanceof Error ? error.name : '';
  if (name === 'NotAllowedError' || name === 'SecurityError') return 'запрещено';
  if (name === 'NotFoundError' || name === 'OverconstrainedError') return 'нет-микрофона';
  if (name === 'NotReadableError' || name === 'AbortError') return 'занят';
  if (name === 'NotSupportedError' || name === 'TypeError') return 'не-умеет';
  return 'сбой';
}

let asking = false;

/** Asks for the microphone (one request at a time in the page) and starts recording. */
export async function startRecording(options: {
  deviceId: string | null;
  context: AudioContext | null;
  alive: () => boolean;
  onStop: (why: StopReason) => void;
}): Promise<Recording | { reason: MicReason | 'отмена' }> {
  const format = chooseFormat();
  if (!format) return { reason: 'не-умеет' };
  if (asking) return { reason: 'занят' };
  asking = true;
  let stream: MediaStream;
  try {
    stream = await navigator.mediaDevices.getUserMedia({
      audio: { channelCount: 1, echoCancellation: true, noiseSuppression: true, autoGainControl: true, ...(options.deviceId ? { deviceId: { ideal: options.deviceId } } : {}) },
    });
  } catch (error) {
    return { reason: micReason(error) };
  } finally {
    asking = false;
  }
  const release = () => stream.getTracks().forEach((track) => track.stop());
  const track = stream.getAudioTracks()[0];
  if (!track || track.readyState === 'ended') {
    release();
    return { reason: 'нет-микрофона' };
  }
  if (!options.alive()) {
    release();
    return { reason: 'отмена' };
  }
  const recorder = new MediaRecorder(stream, { mimeType: format.mime, audioBitsPerSecond: format.bitrate });
  const chunks: Blob[] = [];
  let bytes = 0;
  let discarded = false;
  let stopping = false;
  const levels: number[] = [];
  const analyser = options.context?.createAnalyser() ?? null;
  const source = options.context?.createMediaStreamSource(stream) ?? null;
  if (analyser && source) {
    analyser.fftSize = 2048;
    source.connect(analyser);
  }
  const samples = new Float32Array(2048);
  const started = performance.now();
  const elapsed = () => (performance.now() - started) / 1000;

  const halt = (why: StopReason) => {
    if (stopping) return;
    options.onStop(why);
  };
  recorder.ondataavailable = (event) => {
    if (event.data.size === 0) return;
    bytes += event.data.size;
    if (bytes > ГОЛОСОВОЕ_БАЙТ_ПРЕДЕЛ) {
      discarded = true;
      return halt('предел');
    }
    chunks.push(event.data);
  };
  recorder.onerror = () => {
    discarded = true;
    halt('дорожка');
  };
  track.addEventListener('ended', () => halt('дорожка'));
  const tick = setInterval(() => {
    if (!options.alive()) return halt(null);
    if (elapsed() >= ГОЛОСОВОЕ_ПРЕДЕЛ_С) return halt('предел');
    if (analyser) {
      analyser.getFloatTimeDomainData(samples);
      levels.push(levelOf(samples));
    }
  }, 100);
  recorder.start(1000);

  const finish = () => {
    clearInterval(tick);
    source?.disconnect();
    release();
  };
  const ended = () =>
    new Promise<void>((resolve) => {
      if (recorder.state === 'inactive') return resolve();
      recorder.addEventListener('stop', () => resolve(), { once: true });
      recorder.stop();
    });

  return {
    format,
    elapsed,
    levels: () => levels,
    cancel() {
      stopping = true;
      discarded = true;
      void ended().then(finish);
    },
    async stop() {
      stopping = true;
      const seconds = Math.min(elapsed(), ГОЛОСОВОЕ_ПРЕДЕЛ_С);
      await ended();
      finish();
      if (discarded || chunks.length === 0) return { reason: 'сбой' };
      const raw = new Blob(chunks, { type: format.mime.split(';')[0] });
      let body: Blob = raw;
      let duration = seconds;
      if (format.repack) {
        const packed = webmToOgg(new Uint8Array(await raw.arrayBuffer()));
        if (!packed) return { reason: 'упаковка', сырое: raw };
        body = new Blob([packed.bytes as BlobPart], { type: format.type });
        duration = packed.durationMs / 1000;
      }
      if (body.size > ГОЛОСОВОЕ_БАЙТ_ПРЕДЕЛ) return { reason: 'сбой' };
      const длительность = Math.min(ГОЛОСОВОЕ_ПРЕДЕЛ_С, Math.round(duration * 10) / 10);
      const точки = waveformPoints(levels);
      return {
        result: {
          файл: new File([body], `voice-message.${format.extension}`, { type: format.type }),
          длительность,
          точки,
          waveform: волнаВСтроку(точки.length > 0 ? точки : new Uint8Array([0])),
          короткая: длительность < 1,
        },
      };
    },
  };
}
