// The microphone test outside a call: the chosen microphone with the stored processing wishes, the
// boost where no neural processor runs, the processed sound played to the chosen speaker, and the
// analysers the meter reads. One record holds every resource and is torn down exactly once.
import { permissionText } from '../../../../services/refusals/captureRefusalTexts';
import type { Denoiser } from '../../../../store/voice';
import { routeOutput } from '../../../sounds';
import { exactlySilent, meterLevel, rmsOf } from './micMeter';

export interface MicTestWishes {
  deviceId: string;
  outputId: string;
  denoiser: Denoiser;
  agc: boolean;
  gateOn: boolean;
  boost: number;
}

export interface MicTestRun {
  /** The name of the microphone the system gave. */
  name: string;
  /** The system gave another microphone than the specific one chosen. */
  otherDevice: boolean;
  /** Why listening stopped while the meter goes on, or null. */
  listenFailure: string | null;
  /** The line on noise suppression, shown only with neural suppression chosen. */
  noiseLine: string | null;
  level(): number;
  silent(): boolean;
  stop(): void;
}

const LISTEN_CANNOT = 'Прослушивание остановлено: браузер не умеет выводить звук в выбранное устройство. Выберите системный выход или откройте приложение. Уровень микрофона измеряется.';
const LISTEN_MISSED = 'Прослушивание остановлено: выбранное устройство вывода недоступно. Выберите другое. Уровень микрофона измеряется.';
/** The in-page processors are not part of this build: the test says so and runs the raw microphone. */
const NO_PROCESSOR = 'Шумодав недоступен — проверка использует сырой микрофон.';
const BOOST_FROM = 1.01;
const SPECIFIC = (id: string) => id !== '' && id !== 'default' && id !== 'communications';

export class MicTestFailure extends Error {}

export function micTestFailureText(error: unknown): string {
  const name = error instanceof Error ? error.name : '';
  if (name === 'NotAllowedError' || name === 'SecurityError') return permissionText('microphone', 'denied');
  if (name === 'NotFoundError' || name === 'OverconstrainedError') return 'Микрофон не найден. Подключите его и выберите в списке выше.';
  return 'Микрофон занят другой программой или недоступен. Закройте её и попробуйте снова.';
}

const neural = (denoiser: Denoiser) => denoiser === 'rnnoise' || denoiser === 'deepfilter';

export function captureWishes(wishes: MicTestWishes): MediaTrackConstraints {
  const inPageGain = !neural(wishes.denoiser) && (wishes.boost > BOOST_FROM || wishes.gateOn);
  return {
    ...(SPECIFIC(wishes.deviceId) ? { deviceId: { exact: wishes.deviceId } } : {}),
    echoCancellation: false,
    noiseSuppression: wishes.denoiser === 'browser',
    autoGainControl: wishes.agc && !inPageGain,
    channelCount: 1,
  };
}

/** Opens and wires the test; `isCurrent` lets a late step give up when a newer test replaced it. */
export async function startMicTest(wishes: MicTestWishes, isCurrent: () => boolean): Promise<MicTestRun> {
  const stream = await navigator.mediaDevices.getUserMedia({ audio: captureWishes(wishes) });
  const context = new AudioContext({ sampleRate: 48_000 });
  const element = new Audio();
  let ended = false;
  const stop = () => {
    if (ended) return;
    ended = true;
    for (const track of stream.getTracks()) track.stop();
    element.pause();
    element.srcObject = null;
    void context.close().catch(() => undefined);
  };
  try {
    if (!isCurrent()) throw new MicTestFailure('replaced');
    const track = stream.getAudioTracks()[0];
    const source = context.createMediaStreamSource(stream);
    const raw = context.createAnalyser();
    raw.fftSize = 512;
    source.connect(raw);
    const boost = context.createGain();
    boost.gain.value = !neural(wishes.denoiser) && (wishes.boost > BOOST_FROM || wishes.gateOn) ? wishes.boost : 1;
    source.connect(boost);
    const processed = context.createAnalyser();
    processed.fftSize = 512;
    boost.connect(processed);
    const sink = context.createMediaStreamDestination();
    boost.connect(sink);
    element.srcObject = sink.stream;
    const routed = await routeOutput(element as unknown as Parameters<typeof routeOutput>[0], wishes.outputId === 'default' ? '' : wishes.outputId);
    if (!isCurrent()) throw new MicTestFailure('replaced');
    let listenFailure: string | null = routed === 'доехал' ? null : routed === 'движок не умеет' ? LISTEN_CANNOT : LISTEN_MISSED;
    if (listenFailure === null) await element.play().catch(() => (listenFailure = LISTEN_MISSED));
    const samples = new Float32Array(processed.fftSize);
    const bytes = new Uint8Array(raw.fftSize);
    const settings = track?.getSettings?.() ?? {};
    return {
      name: track?.label || 'системный микрофон',
      otherDevice: SPECIFIC(wishes.deviceId) && typeof settings.deviceId === 'string' && settings.deviceId !== wishes.deviceId,
      listenFailure,
      noiseLine: neural(wishes.denoiser) ? NO_PROCESSOR : null,
      level: () => {
        processed.getFloatTimeDomainData(samples);
        return meterLevel(rmsOf(samples));
      },
      silent: () => {
        raw.getByteTimeDomainData(bytes);
        return exactlySilent(bytes);
      },
      stop,
    };
  } catch (error) {
    stop();
    throw error;
  }
}
