// The microphone test outside a call: the chosen microphone with the stored processing wishes, the
// boost where no neural processor runs, the processed sound played to the chosen speaker, and the
// analysers the meter reads. One record holds every resource and is torn down exactly once.
import { permissionText } from '../../../../services/refusals/captureRefusalTexts';
import { engineTools, type Denoiser, type MicTestChain } from '../../../../store/voice';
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
const NO_PROCESSOR = 'Шумодав недоступен — проверка использует сырой микрофон.';
const CHOSEN_RUNS = 'В проверке работает выбранный шумодав. Эхоподавление проверяется в звонке.';
const DF_LOADING = 'Модель DeepFilterNet ещё скачивается, поэтому сейчас слышно RNNoise, как и в звонке. Когда она скачается, проверка переключится сама.';
const DF_MISSING = 'Модель DeepFilterNet не скачана, поэтому проверка идёт через RNNoise, как и звонок.';
const DF_UNAVAILABLE = 'DeepFilterNet недоступен, поэтому проверка идёт через RNNoise, как и звонок.';
const DF_MIC_REFUSED = 'DeepFilterNet не запустился на этом микрофоне, поэтому проверка идёт через RNNoise.';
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

type ModelState = 'нет' | 'грузится' | 'готово' | 'отказ';

/** The processor a call would run for these wishes: a ready DeepFilterNet, else RNNoise; else the boost stage. */
export function chainKind(wishes: MicTestWishes, model: ModelState): MicTestChain['kind'] | null {
  if (neural(wishes.denoiser)) return wishes.denoiser === 'deepfilter' && model === 'готово' ? 'deepfilter' : 'rnnoise';
  return wishes.boost > BOOST_FROM || wishes.gateOn ? 'boost' : null;
}

/** The line on suppression: which processor the test hears, and why when it is not the chosen one. */
export function noiseLineOf(denoiser: Denoiser, chain: Pick<MicTestChain, 'kind' | 'refusal'> | null, model: ModelState): string | null {
  if (!neural(denoiser)) return null;
  if (!chain || chain.kind === 'boost') return NO_PROCESSOR;
  if (chain.kind === denoiser) return CHOSEN_RUNS;
  if (chain.refusal !== null) return DF_MIC_REFUSED;
  if (model === 'грузится') return DF_LOADING;
  if (model === 'нет') return DF_MISSING;
  return DF_UNAVAILABLE;
}

/** The call's chain on the test's microphone, or null when none stood (the test then hears the raw one). */
async function chainFor(wishes: MicTestWishes, track: MediaStreamTrack | undefined, context: AudioContext, isCurrent: () => boolean) {
  const tools = track && (neural(wishes.denoiser) || wishes.boost > BOOST_FROM || wishes.gateOn) ? await engineTools() : null;
  const model = (tools?.deepFilter.состояние().вид ?? 'нет') as ModelState;
  // Choosing DeepFilterNet fetches its model; until it is ready the test hears RNNoise, as a call does.
  if (tools && wishes.denoiser === 'deepfilter' && model === 'нет') void tools.deepFilter.загрузить().catch(() => undefined);
  const kind = chainKind(wishes, model);
  if (!tools || !track || !kind) return { chain: null, model };
  const chain = await tools.micTestChain(kind, { track, audioContext: context, boost: wishes.boost, isCurrent }).catch(() => null);
  return { chain, model: tools.deepFilter.состояние().вид as ModelState };
}

/** Opens and wires the test; `isCurrent` lets a late step give up when a newer test replaced it. */
export async function startMicTest(wishes: MicTestWishes, isCurrent: () => boolean): Promise<MicTestRun> {
  const stream = await navigator.mediaDevices.getUserMedia({ audio: captureWishes(wishes) });
  const context = new AudioContext({ sampleRate: 48_000 });
  const element = new Audio();
  let chain: MicTestChain | null = null;
  let ended = false;
  const stop = () => {
    if (ended) return;
    ended = true;
    chain?.stop();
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
    const built = await chainFor(wishes, track, context, isCurrent);
    chain = built.chain;
    if (!isCurrent()) throw new MicTestFailure('replaced');
    // With a chain the processed track is heard; without one the raw microphone, with the boost.
    const heard = chain ? context.createMediaStreamSource(new MediaStream([chain.track])) : source;
    const boost = context.createGain();
    boost.gain.value = !chain && !neural(wishes.denoiser) && (wishes.boost > BOOST_FROM || wishes.gateOn) ? wishes.boost : 1;
    heard.connect(boost);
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
      noiseLine: noiseLineOf(wishes.denoiser, chain, built.model),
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
