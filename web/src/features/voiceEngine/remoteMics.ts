// The other participants' microphones as this page plays them: one audio element per person,
// routed to the chosen output, at the person's volume; above 100 % through a boost branch of the
// playback context, or at 100 % with the reason when the context cannot carry it.
import type { OutputRoute } from '../../store/voice';
import type { PlaybackContext } from './playbackContext';
import { makeSoftClipCurve } from './softClip';

export const MAX_MIC_VOLUME = 2;
const ROUTE_LIMIT_MS = 3000;
const BRANCH_START_MS = 20;
const BRANCH_RAMP_S = 0.01;

type SinkElement = HTMLAudioElement & { setSinkId?: (id: string) => Promise<void>; sinkId?: string };

interface Branch {
  source: MediaStreamAudioSourceNode;
  gain: GainNode;
  shaper: WaveShaperNode;
}

interface Route {
  track: MediaStreamTrack;
  el: SinkElement;
  target: string;
  ready: boolean;
  abandoned: boolean;
  /** A routing is in flight: one at a time per person. */
  pending: boolean;
  reported: string | null;
  branch: Branch | null;
  blocked: string | null;
}

export interface RemoteMicsDeps {
  playback: PlaybackContext;
  /** The person's gain before the route is considered: 0 when deafened or blocked. */
  gainOf(identity: string): number;
  output(): string;
  onRoute(result: OutputRoute): void;
  onChange(): void;
  /** The person plays at a gain of 0 now (not ready, deafened, blocked or turned down). */
  onSilent(identity: string): void;
}

export const outputRouteOf = (error: unknown): OutputRoute =>
  error instanceof Error && (error.name === 'NotSupportedError' || /not support/i.test(error.message)) ? 'движок не умеет' : 'не доехал';

interface RouteOutcome {
  result: OutputRoute;
  /** The change hung past its limit: the element is given up. */
  timedOut: boolean;
}

/** Moves an element to a device within the limit; a hang fails with "OutputRouteTimeout". */
export async function routeElement(el: SinkElement, device: string): Promise<RouteOutcome> {
  if (typeof el.setSinkId !== 'function') return { result: device === '' ? 'доехал' : 'движок не умеет', timedOut: false };
  let timer: ReturnType<typeof setTimeout> | undefined;
  try {
    await Promise.race([
      el.setSinkId(device),
      new Promise((_, reject) => {
        timer = setTimeout(() => {
          const error = new Error('output route deadline');
          error.name = 'OutputRouteTimeout';
          reject(error);
        }, ROUTE_LIMIT_MS);
      }),
    ]);
    return { result: el.sinkId === undefined || el.sinkId === device ? 'доехал' : 'не доехал', timedOut: false };
  } catch (error) {
    return { result: outputRouteOf(error), timedOut: error instanceof Error && error.name === 'OutputRouteTimeout' };
  } finally {
    clearTimeout(timer);
  }
}

export class RemoteMics {
  private readonly routes = new Map<string, Route>();

  constructor(private readonly deps: RemoteMicsDeps) {}

  identities(): string[] {
    return [...this.routes.keys()];
  }

  volumeBlocked(identity: string): string | null {
    return this.routes.get(identity)?.blocked ?? null;
  }

  element(identity: string): HTMLAudioElement | null {
    return this.routes.get(identity)?.el ?? null;
  }

  /** The received track the person's element plays. */
  track(identity: string): MediaStreamTrack | null {
    return this.routes.get(identity)?.track ?? null;
  }

  /** No route, or one that reached the current output and was not given up. */
  routeReady(identity: string): boolean {
    const route = this.routes.get(identity);
    return !route || (!route.abandoned && route.ready && route.target === this.deps.output());
  }

  /** A route that is not ready: a given-up one is attached afresh, another routed again. */
  heal(identity: string): void {
    const route = this.routes.get(identity);
    if (!route || route.pending || this.routeReady(identity)) return;
    if (route.abandoned) void this.attach(identity, route.track);
    else void this.reroute(identity);
  }

  async attach(identity: string, track: MediaStreamTrack): Promise<void> {
    // The same stream attached afresh keeps what was already told of its route.
    const previous = this.routes.get(identity);
    const reported = previous?.track === track ? previous.reported : null;
    this.detach(identity);
    const el = document.createElement('audio') as SinkElement;
    el.autoplay = true;
    el.muted = true;
    el.volume = 0;
    el.dataset.identity = identity;
    el.srcObject = new MediaStream([track]);
    document.body.append(el);
    const route: Route = { track, el, target: this.deps.output(), ready: false, abandoned: false, pending: false, reported, branch: null, blocked: null };
    this.routes.set(identity, route);
    await this.reroute(identity);
  }

  detach(identity: string): void {
    const route = this.routes.get(identity);
    if (!route) return;
    this.routes.delete(identity);
    this.dropBranch(route);
    route.el.srcObject = null;
    route.el.remove();
  }

  detachAll(): void {
    for (const identity of this.identities()) this.detach(identity);
  }

  /** Routes one person's element to the current output; the result is told once per device. */
  async reroute(identity: string): Promise<OutputRoute> {
    const route = this.routes.get(identity);
    if (!route) return 'доехал';
    const device = this.deps.output();
    route.target = device;
    route.ready = false;
    route.pending = true;
    this.applyVolume(identity);
    const { result, timedOut } = device === '' && !route.el.sinkId ? { result: 'доехал' as const, timedOut: false } : await routeElement(route.el, device);
    if (route.target !== device) return result;
    route.pending = false;
    if (this.routes.get(identity) !== route) return result;
    if (result === 'доехал') {
      route.ready = true;
      void route.el.play?.()?.catch(() => undefined);
    } else {
      if (timedOut) this.abandon(route);
      if (route.reported !== device) {
        route.reported = device;
        this.deps.onRoute(result);
      }
    }
    this.applyVolume(identity);
    return result;
  }

  /** Every element to the current output: "доехал" only when all of them reached it. */
  async rerouteAll(): Promise<OutputRoute> {
    const results = await Promise.all(this.identities().map((identity) => this.reroute(identity)));
    return results.find((result) => result !== 'доехал') ?? 'доехал';
  }

  /** Starts every element again (after a user gesture); answers whether all of them play. */
  async playAll(): Promise<boolean> {
    const played = await Promise.all([...this.routes.values()].map((route) => route.el.play().then(() => true, () => false)));
    return played.every(Boolean);
  }

  applyAll(): void {
    for (const identity of this.identities()) this.applyVolume(identity);
  }

  applyVolume(identity: string): void {
    const route = this.routes.get(identity);
    if (!route) return;
    const gain = route.ready ? Math.min(MAX_MIC_VOLUME, this.deps.gainOf(identity)) : 0;
    const before = route.blocked;
    route.blocked = null;
    if (gain <= 1) {
      this.dropBranch(route);
      route.el.muted = gain === 0;
      route.el.volume = gain;
    } else {
      const refusal = this.boostRefusal();
      if (refusal === null && this.boost(route, gain)) {
        route.el.muted = true;
        route.el.volume = 0;
      } else {
        route.blocked = refusal ?? 'браузер не дал';
        this.dropBranch(route);
        route.el.muted = false;
        route.el.volume = 1;
      }
    }
    if (gain === 0) this.deps.onSilent(identity);
    if (route.blocked !== before) this.deps.onChange();
  }

  /** Why a volume above 100 % cannot be played now, or null. */
  boostRefusal(): string | null {
    const ctx = this.deps.playback.context();
    if (!ctx) return 'браузер не дал';
    if (!this.deps.playback.followsOutput()) return 'вывод на выбранное устройство';
    if (ctx.state !== 'running') return 'звук приостановлен системой';
    return null;
  }

  private boost(route: Route, gain: number): boolean {
    const ctx = this.deps.playback.context();
    const master = this.deps.playback.master();
    if (!ctx || !master) return false;
    // The gain node holds half the volume; the shaper's drive of 2 makes up the rest.
    const target = gain / 2;
    try {
      if (!route.branch) {
        const source = ctx.createMediaStreamSource(new MediaStream([route.track]));
        const node = ctx.createGain();
        const shaper = ctx.createWaveShaper();
        shaper.curve = makeSoftClipCurve(2);
        node.gain.value = 0;
        source.connect(node).connect(shaper).connect(master);
        route.branch = { source, gain: node, shaper };
        const start = ctx.currentTime + BRANCH_START_MS / 1000;
        node.gain.setValueAtTime(0, start);
        node.gain.linearRampToValueAtTime(0.5, start + BRANCH_RAMP_S);
        node.gain.setTargetAtTime(target, start + BRANCH_RAMP_S, 0.4);
      } else {
        route.branch.gain.gain.setTargetAtTime(target, ctx.currentTime, 0.03);
      }
      return true;
    } catch (error) {
      console.warn('voice: could not build the >100% playback branch', error);
      this.dropBranch(route);
      return false;
    }
  }

  /** A hung output change: the element goes silent and leaves the page until the healing attaches it afresh. */
  private abandon(route: Route): void {
    route.abandoned = true;
    this.dropBranch(route);
    route.el.muted = true;
    route.el.volume = 0;
    route.el.srcObject = null;
    route.el.remove();
  }

  private dropBranch(route: Route): void {
    const branch = route.branch;
    route.branch = null;
    if (!branch) return;
    for (const node of [branch.source, branch.gain, branch.shaper]) {
      try {
        node.disconnect();
      } catch {
        // Already disconnected.
      }
    }
  }
}
