// The speaker test: two short tones routed to the chosen output through an audio element, released
// 700 ms after they start.
import { playRefusedText, sinkRefusalText } from '../../../../services/refusals/deviceTexts';
import { routeOutput } from '../../../sounds';

export type SpeakerOutcome = 'played' | 'cannot' | 'missed' | 'refused' | 'cancelled';

/** What a failed test says. */
export function speakerFailureText(outcome: Exclude<SpeakerOutcome, 'played' | 'cancelled'>): string {
  if (outcome === 'cannot') return sinkRefusalText();
  if (outcome === 'refused') return playRefusedText();
  return 'Не удалось направить звук в выбранное устройство — он ушёл в системное. Выберите другое устройство или проверьте, подключено ли это.';
}

const RELEASE_MS = 700;
const PEAK = 0.22;

/** The gain's envelope over both tones: [time s, value], ramped linearly between points. */
const ENVELOPE: readonly [number, number][] = [
  [0.025, PEAK],
  [0.12, PEAK],
  [0.18, 0],
  [0.205, PEAK],
  [0.3, PEAK],
  [0.36, 0],
];
const TONES: readonly [number, number][] = [
  [660, 0],
  [880, 0.18],
];
const TONE_S = 0.17;

export interface SpeakerTest {
  done: Promise<SpeakerOutcome>;
  /** Resolves once the tones play (or the test ended first). */
  playing: Promise<void>;
  stop(): void;
}

export function startSpeakerTest(deviceId: string): SpeakerTest {
  const context = new AudioContext();
  const sink = context.createMediaStreamDestination();
  const element = new Audio();
  element.srcObject = sink.stream;
  let ended = false;
  let finish: (outcome: SpeakerOutcome) => void = () => undefined;
  let markPlaying: () => void = () => undefined;
  const done = new Promise<SpeakerOutcome>((resolve) => (finish = resolve));
  const playing = new Promise<void>((resolve) => (markPlaying = resolve));
  let timer: ReturnType<typeof setTimeout> | undefined;
  const release = (outcome: SpeakerOutcome) => {
    if (ended) return;
    ended = true;
    clearTimeout(timer);
    element.pause();
    element.srcObject = null;
    void context.close().catch(() => undefined);
    markPlaying();
    finish(outcome);
  };
  void (async () => {
    const routed = await routeOutput(element as unknown as Parameters<typeof routeOutput>[0], deviceId === 'default' ? '' : deviceId);
    if (ended) return;
    if (routed !== 'доехал') return release(routed === 'движок не умеет' ? 'cannot' : 'missed');
    try {
      await element.play();
    } catch {
      return release('refused');
    }
    if (ended) return;
    const gain = context.createGain();
    const start = context.currentTime;
    gain.gain.setValueAtTime(0, start);
    for (const [at, value] of ENVELOPE) gain.gain.linearRampToValueAtTime(value, start + at);
    gain.connect(sink);
    for (const [frequency, at] of TONES) {
      const tone = context.createOscillator();
      tone.frequency.value = frequency;
      tone.connect(gain);
      tone.start(start + at);
      tone.stop(start + at + TONE_S);
    }
    markPlaying();
    timer = setTimeout(() => release('played'), RELEASE_MS);
  })();
  return { done, playing, stop: () => release('cancelled') };
}
