// Tells the microphone processors when a remote participant is talking: the noise suppressor may
// then yield to double talk, the box's own echo step gets a reference of what is played, and the
// own gain control does not chase the far end. The answers come from an audio worklet, so they keep
// flowing in a hidden tab; a "talking" state with no word for 5 s is dropped.
import { disconnectNode, START_ATTEMPTS, WorkletStarts } from './workletStarts';

export const FAR_SILENT_MS = 5000;

/** What the listener needs of a processor. */
export interface FarTalkTarget {
  setFarTalking(talking: boolean, allowYield?: boolean): void;
}

/** A box processor whose echo step takes the far reference. */
export interface EchoBox {
  сеансЭха(): number | null;
  опораЭха(port: MessagePort): void;
}

export interface RemoteVoice {
  track: MediaStreamTrack;
  /** The participant's playback volume; 0 for muted. */
  volume: number;
}

export interface FarTalkDeps {
  context(): AudioContext | null;
  microphone(): boolean;
  voices(): RemoteVoice[];
  /** The capture's echo cancellation is applied (null: unknown). */
  captureEchoOn(): boolean | null;
  yieldTarget(): FarTalkTarget | null;
  ownGain(): FarTalkTarget | null;
  echoBox(): EchoBox | null;
  workletUrl: string;
  loadWorklet(context: AudioContext, url: string): Promise<void>;
  now(): number;
}

interface Listening {
  context: AudioContext;
  node: AudioWorkletNode;
  zero: GainNode;
  sources: Map<MediaStreamTrack, { source: MediaStreamAudioSourceNode; gain: GainNode }>;
  lastWord: number;
  fedSession: number | null;
}

export class FarTalkListener {
  private listening: Listening | null = null;
  private talking = false;
  private allowed = true;
  private toldYield: { target: FarTalkTarget; on: boolean; allowYield: boolean } | null = null;
  private toldGain: { target: FarTalkTarget; on: boolean } | null = null;
  private readonly starts: WorkletStarts;
  /** Messages from the worklet dropped for their shape. */
  malformed = 0;

  constructor(private readonly deps: FarTalkDeps) {
    this.starts = new WorkletStarts(() => deps.now());
  }

  get farTalking(): boolean {
    return this.talking;
  }

  /** One pass, from the connection's poll: `allowed` says whether the suppressor may yield. */
  update(allowed = true): void {
    const { deps } = this;
    const context = deps.context();
    if (this.listening && this.listening.context !== context) this.stop();
    this.allowed = allowed;
    const yieldTarget = allowed ? deps.yieldTarget() : null;
    const ownGain = deps.ownGain();
    const echoBox = deps.echoBox();
    const audible = deps.voices().some((v) => v.track.readyState === 'live' && v.track.enabled && v.volume > 0);
    const echoOn = deps.captureEchoOn();
    if ((!yieldTarget && !ownGain && !echoBox) || !deps.microphone() || !audible || (echoOn !== true && !ownGain)) {
      this.stop();
      return;
    }
    if (this.talking && this.listening && deps.now() - this.listening.lastWord >= FAR_SILENT_MS) {
      this.talking = false;
      console.info('[голос] слух собеседника замолчал без вести — шумодав больше не уступает');
    }
    this.tell();
    if (!this.listening) {
      if (context && context.state !== 'closed') void this.start(context);
      return;
    }
    this.connect(this.listening);
    this.feedEcho(this.listening, echoBox);
  }

  /** Stops listening and tells every target the far end is not talking. */
  stop(): void {
    const listening = this.listening;
    this.listening = null;
    this.talking = false;
    this.tell();
    if (!listening) return;
    for (const { source, gain } of listening.sources.values()) {
      disconnectNode(source);
      disconnectNode(gain);
    }
    disconnectNode(listening.node);
    disconnectNode(listening.zero);
    try {
      listening.node.port.postMessage('stop');
    } catch {
      // The context is gone, and the processor with it.
    }
  }

  private tell(): void {
    const target = this.allowed && this.listening ? this.deps.yieldTarget() : null;
    const allowYield = this.deps.captureEchoOn() === true;
    const told = this.toldYield;
    if (told && told.target !== target && told.on) told.target.setFarTalking(false, told.allowYield);
    if (target && (told?.target !== target || told.on !== this.talking || told.allowYield !== allowYield)) {
      target.setFarTalking(this.talking, allowYield);
    }
    this.toldYield = target ? { target, on: this.talking, allowYield } : null;
    const gain = this.deps.ownGain();
    const gainTarget = gain && gain !== target ? gain : null;
    const toldGain = this.toldGain;
    if (toldGain && toldGain.target !== gainTarget && toldGain.on) toldGain.target.setFarTalking(false);
    const talking = this.listening ? this.talking : false;
    if (gainTarget && (toldGain?.target !== gainTarget || toldGain.on !== talking)) gainTarget.setFarTalking(talking);
    this.toldGain = gainTarget ? { target: gainTarget, on: talking } : null;
  }

  private async start(context: AudioContext): Promise<void> {
    const listening = await this.starts.start(context, {
      load: () => this.deps.loadWorklet(context, this.deps.workletUrl),
      name: 'quoval-far-talk',
      options: { numberOfInputs: 1, numberOfOutputs: 1, channelCount: 1, channelCountMode: 'explicit' },
      build: ({ node, zero }) => {
        const started: Listening = { context, node, zero, sources: new Map(), lastWord: this.deps.now(), fedSession: null };
        node.port.onmessage = (event: MessageEvent) => this.onWord(started, event.data);
        return started;
      },
      current: () => this.deps.context(),
      failed: (attempts, error) => console.warn(`[голос] слух собеседника не встал (попытка ${attempts} из ${START_ATTEMPTS}) — шумодав не уступает одновременной речи`, error),
    });
    if (!listening) return;
    this.listening = listening;
    this.update(this.allowed);
  }

  private onWord(listening: Listening, data: unknown): void {
    // Words of a listener already replaced or stopped are not ours.
    if (this.listening !== listening) return;
    const word = data as { звучит?: unknown; тик?: unknown } | null;
    const sounding = typeof word?.звучит === 'boolean';
    if (!word || typeof word !== 'object' || (!sounding && word.тик !== true)) {
      this.malformed += 1;
      return;
    }
    listening.lastWord = this.deps.now();
    try {
      if (sounding) {
        this.talking = word.звучит as boolean;
        this.tell();
      } else this.update(this.allowed);
    } catch (error) {
      console.warn('[голос] слух собеседника бросил — пропускаю', error);
    }
  }

  private connect(listening: Listening): void {
    const voices = new Map(this.deps.voices().filter((v) => v.track.readyState === 'live').map((v) => [v.track, v.volume]));
    for (const [track, { source, gain }] of listening.sources) {
      if (!voices.has(track)) {
        disconnectNode(source);
        disconnectNode(gain);
        listening.sources.delete(track);
      }
    }
    for (const [track, volume] of voices) {
      let entry = listening.sources.get(track);
      if (!entry) {
        const source = listening.context.createMediaStreamSource(new MediaStream([track]));
        const gain = listening.context.createGain();
        source.connect(gain).connect(listening.node);
        entry = { source, gain };
        listening.sources.set(track, entry);
      }
      entry.gain.gain.value = volume;
    }
  }

  // Hands the echo box a port on which the worklet streams what is played.
  private feedEcho(listening: Listening, box: EchoBox | null): void {
    const session = box?.сеансЭха() ?? null;
    if (!box || session === null || session === listening.fedSession) return;
    const channel = new MessageChannel();
    try {
      listening.node.port.postMessage({ feed: channel.port1 }, [channel.port1]);
    } catch {
      channel.port2.close();
      return;
    }
    box.опораЭха(channel.port2);
    listening.fedSession = session;
  }
}
