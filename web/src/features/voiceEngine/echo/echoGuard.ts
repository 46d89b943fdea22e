// During an in-page call with the browser's echo cancellation off, listens for the remote voices
// coming back through the microphone; when it hears them it marks the device pair "echo" and asks
// for echo cancellation. It lives on the playback context and is rebuilt on a new one.
import { EchoDetector, type EchoHeard } from './echoDetector';
import { echoMode } from './echoMode';
import { rememberEchoHeard } from './echoPaths';
import { disconnectNode, START_ATTEMPTS, WorkletStarts } from './workletStarts';

const RECHECK_EVERY = 8;

export interface EchoGuardDeps {
  /** The in-page engine carries the call. */
  inPage(): boolean;
  context(): AudioContext | null;
  /** The live raw microphone capture. */
  rawCapture(): MediaStreamTrack | null;
  /** Live remote voices as played. */
  remoteVoices(): MediaStreamTrack[];
  /** The output the capture's pair is keyed with, null when the pair is not single. */
  output(): string | null;
  workletUrl: string;
  loadWorklet(context: AudioContext, url: string): Promise<void>;
  /** Asks for echo cancellation on the capture. */
  echoHeard(): void;
  now(): number;
}

interface Running {
  context: AudioContext;
  node: AudioWorkletNode;
  zero: GainNode;
  sources: Map<MediaStreamTrack, { source: MediaStreamAudioSourceNode; input: number }>;
  detector: EchoDetector;
  undecided: number;
}

export class EchoGuard {
  private running: Running | null = null;
  private heardOn: MediaStreamTrack | null = null;
  private readonly starts: WorkletStarts;

  constructor(private readonly deps: EchoGuardDeps) {
    this.starts = new WorkletStarts(() => deps.now());
  }

  /** One pass of the guard: stop, start or update it as the call stands now. */
  run(): void {
    const { deps } = this;
    const raw = deps.rawCapture();
    const context = deps.context();
    if (this.running && this.running.context !== context) this.stop();
    const wanted =
      deps.inPage() &&
      echoMode() === 'auto' &&
      raw !== null &&
      raw.readyState === 'live' &&
      raw !== this.heardOn &&
      deps.remoteVoices().some((t) => t.readyState === 'live') &&
      (raw.getSettings() as { echoCancellation?: unknown }).echoCancellation === false;
    if (!wanted) {
      this.stop();
      return;
    }
    if (!this.running) {
      if (context && context.state !== 'closed') void this.start(context);
      return;
    }
    this.connect(this.running, raw);
  }

  stop(): void {
    const running = this.running;
    this.running = null;
    if (!running) return;
    for (const { source } of running.sources.values()) disconnectNode(source);
    disconnectNode(running.node);
    disconnectNode(running.zero);
    try {
      running.node.port.postMessage('stop');
    } catch {
      // The context is gone, and the processor with it.
    }
  }

  private async start(context: AudioContext): Promise<void> {
    const factor = Math.round(context.sampleRate / 4000);
    const running = await this.starts.start(context, {
      load: () => this.deps.loadWorklet(context, this.deps.workletUrl),
      name: 'quoval-echo-watch',
      options: { numberOfInputs: 2, numberOfOutputs: 1, channelCount: 1, channelCountMode: 'explicit', processorOptions: { factor } },
      build: ({ node, zero }) => {
        const started: Running = { context, node, zero, sources: new Map(), detector: new EchoDetector(context.sampleRate / factor), undecided: 0 };
        node.port.onmessage = (event: MessageEvent) => this.onBatch(started, event.data);
        return started;
      },
      current: () => this.deps.context(),
      failed: (attempts, error) => console.warn(`[голос] сторож эха не встал (попытка ${attempts} из ${START_ATTEMPTS})`, error),
    });
    if (!running) return;
    this.running = running;
    this.run();
  }

  private connect(running: Running, raw: MediaStreamTrack): void {
    const wanted = new Map<MediaStreamTrack, number>([[raw, 1]]);
    for (const voice of this.deps.remoteVoices()) if (voice.readyState === 'live') wanted.set(voice, 0);
    for (const [track, { source }] of running.sources) {
      if (!wanted.has(track) || track.readyState !== 'live') {
        disconnectNode(source);
        running.sources.delete(track);
      }
    }
    for (const [track, input] of wanted) {
      if (running.sources.has(track)) continue;
      const source = running.context.createMediaStreamSource(new MediaStream([track]));
      source.connect(running.node, 0, input);
      running.sources.set(track, { source, input });
    }
  }

  private onBatch(running: Running, data: unknown): void {
    // A batch of a guard already replaced or stopped is not ours to judge.
    if (this.running !== running) return;
    try {
      const heard = running.detector.push(data);
      if (heard) {
        this.heard(heard);
        return;
      }
      running.undecided += 1;
      if (running.undecided % RECHECK_EVERY === 0) this.run();
    } catch (error) {
      console.warn('[голос] сторож эха бросил — пропускаю', error);
    }
  }

  private heard(result: EchoHeard): void {
    const raw = this.deps.rawCapture();
    this.heardOn = raw;
    this.stop();
    const marked = raw ? rememberEchoHeard(raw.getSettings(), this.deps.output()) : false;
    const level = result.db === null ? ')' : `, эхо ${result.db.toFixed(1)} дБ)`;
    const verdict = marked ? ' — пара помечена «эхо», включаю подавление' : ' — пару не узнать, решает политика захвата';
    console.info(`[голос] сторож эха: микрофон повторяет собеседников (задержка ${Math.round(result.delayMs)} мс, z ${result.z.toFixed(1)}${level}${verdict}`);
    this.deps.echoHeard();
  }
}
