// The call's figures: the statistics pass every poll, the read-outs it leaves, the quality icon and
// its reason, the diagnostics report's poll, and the watch for a path that died without the SDK noticing.
import { ConnectionQuality, type RemoteParticipant, type Room, Track } from 'livekit-client';
import type { QualityLevel, RoomUpdate } from '../../store/voice';
import { isDesktopShell } from '../../services/bridge/nativeBridge';
import { BufferReadouts, noBufferReadout } from './bufferReadouts';
import { StatsReader, type StatsPass } from './callStats';
import { captureEchoActive } from './micProfile';
import type { NativeLeg } from './native/nativeLeg';
import { PathReadouts } from './pathReadouts';
import { scoreQuality } from './quality';
import { ReceiveImpairments } from './receiveImpairments';
import type { RemoteAudioHealing } from './remoteAudioHealing';
import { baseIdentity } from './legIdentity';
import { SendReports } from './sendReport';
import { callDiag } from './diagnostics/pageHooks';
import { receivePollOf, type PollFacts } from './diagnostics/receivePoll';

const DEAD_PATH_TICKS = 2;
const DEAD_PATH_COOLDOWN_MS = 20_000;
const RTT_SAMPLES = 6;

const QUALITY: Record<ConnectionQuality, QualityLevel> = {
  [ConnectionQuality.Excellent]: 'excellent',
  [ConnectionQuality.Good]: 'good',
  [ConnectionQuality.Poor]: 'poor',
  [ConnectionQuality.Lost]: 'lost',
  [ConnectionQuality.Unknown]: 'unknown',
};

/** The SDK's own verdict of our connection. */
export const sdkQuality = (room: Room): QualityLevel => QUALITY[room.localParticipant.connectionQuality] ?? 'unknown';

const noReadouts = (): Pick<RoomUpdate, 'rtt' | 'transport' | 'pathDetail' | 'localAddrs' | 'bufferMs' | 'bufferNeedMs' | 'bufferFloorMs' | 'bufferSwollen' | 'concealPct'> => ({
  rtt: null,
  transport: null,
  pathDetail: null,
  localAddrs: null,
  ...noBufferReadout(),
  concealPct: null,
});

const pcAlive = (pc: RTCPeerConnection) => pc.connectionState !== 'closed' && pc.connectionState !== 'failed' && pc.connectionState !== 'disconnected';

/** What the meter reads of the call. */
export interface CallMeterHost {
  readonly room: Room;
  readonly pcs: ReadonlySet<RTCPeerConnection>;
  readonly healing: Pick<RemoteAudioHealing, 'observeReceives'>;
  readonly native: Pick<NativeLeg, 'receiveFigures'>;
  closed(): boolean;
  /** Established and not reconnecting: a dead path is ours to force back. */
  steady(): boolean;
  /** The others' sound reaches the user: no reconnect, no blocked playback, not deafened. */
  audible(): boolean;
  micSender(): RTCRtpSender | null;
  rawMic(): MediaStreamTrack | null;
  muted(): boolean;
  dtxAllowed(): boolean;
}

export class CallMeter {
  private readonly sendReports = new SendReports();
  private readonly buffers = new BufferReadouts();
  private readonly stats = new StatsReader();
  private readonly path = new PathReadouts();
  private readonly impairments = new ReceiveImpairments();
  private fullRestarts = 0;
  lastPollAt = 0;
  private measuring = false;
  private regularTickWaiting = false;
  private мёртвыхТиков = 0;
  private последнийФорсПути = -Infinity;
  private rttSamples: number[] = [];
  read = noReadouts();

  constructor(private readonly host: CallMeterHost) {}

  /** A full restart began: the figures being read are of connections on their way out. */
  restarting(): void {
    this.fullRestarts += 1;
    this.impairments.forget();
  }

  deadPathCheck(): void {
    if (!this.host.steady()) return;
    const states = [...this.host.pcs].map((pc) => pc.connectionState).filter((state) => state !== 'closed');
    if (states.some((state) => state === 'connected' || state === 'connecting' || state === 'new') || !states.some((state) => state === 'failed' || state === 'disconnected')) {
      this.мёртвыхТиков = 0;
      return;
    }
    this.мёртвыхТиков += 1;
    const now = performance.now();
    if (this.мёртвыхТиков >= DEAD_PATH_TICKS && now - this.последнийФорсПути >= DEAD_PATH_COOLDOWN_MS) {
      this.последнийФорсПути = now;
      console.warn('[голос] путь мёртв — возобновляю сам, не дожидаясь 15-секундного срока');
      void this.host.room.simulateScenario('signal-reconnect').catch(() => undefined);
    }
  }

  /**
   * `regular`: the poll's own pass, the one the receive heals count. Answers the statistics reports
   * it read, or null when it read none for the current connections.
   */
  async measure(regular = false): Promise<RTCStatsReport[] | null> {
    if (this.measuring || this.host.closed()) {
      this.regularTickWaiting ||= regular;
      return null;
    }
    this.measuring = true;
    this.lastPollAt = performance.now();
    try {
      const restarts = this.fullRestarts;
      const pass = await this.stats.read(this.host.pcs, this.host.micSender());
      // A full restart that began meanwhile makes the figures those of connections on their way out.
      if (this.host.closed() || restarts !== this.fullRestarts) return null;
      if (regular || this.regularTickWaiting) this.host.healing.observeReceives(pass.receives);
      this.regularTickWaiting = false;
      if (![...this.host.pcs].some(pcAlive)) {
        this.rttSamples = [];
        this.sendReports.forget();
        this.read = noReadouts();
        this.buffers.reset();
        this.path.reset();
        return pass.reports;
      }
      if (pass.rttMs !== null) this.rttSamples = [...this.rttSamples, pass.rttMs].slice(-RTT_SAMPLES);
      const rtt = pass.rttMs !== null ? Math.min(...this.rttSamples) : null;
      const now = performance.now();
      let bufferMs: number | null = null;
      let needMs: number | null = null;
      let concealment: number | null = null;
      for (const receive of pass.receives) {
        const audible = this.host.audible();
        this.impairments.observe(receive.trackId, receive.concealment, receive.loss, audible, now);
        if (receive.bufferMs !== null && receive.bufferMs >= (bufferMs ?? 0)) {
          bufferMs = receive.bufferMs;
          needMs = receive.needMs ?? null;
        }
        if (receive.concealment !== null) concealment = Math.max(concealment ?? 0, receive.concealment);
      }
      // The page leg receives no audio while the native engine plays it: its own figures stand in.
      const native = await this.host.native.receiveFigures();
      if (this.host.closed()) return null;
      if (native) ({ jitterBufferMs: bufferMs, concealment } = native);
      this.sendReports.take(pass.sendReport, now);
      const buffers = this.buffers.observe(bufferMs, needMs, concealment);
      const echoOn = captureEchoActive(this.host.rawMic());
      const context = { now, nameOf: (trackId: string) => this.speakerName(trackId), send: this.freshSendReport(now), dtx: this.host.dtxAllowed() && !echoOn, inShell: isDesktopShell(), bufferMs: buffers.bufferMs };
      this.read = {
        rtt,
        transport: pass.transport,
        pathDetail: this.path.observe(pass, context),
        localAddrs: pass.localAddrs.length > 0 ? pass.localAddrs.join(' · ') : null,
        ...buffers,
        concealPct: concealment === null ? null : Math.round(concealment * 1000) / 10,
      };
      this.feedDiagnostics(pass, { bufferMs, needMs, concealment }, now);
      return pass.reports;
    } catch (error) {
      console.warn('[голос] статистика звонка не прочиталась:', error);
      return null;
    } finally {
      this.measuring = false;
    }
  }

  /** Who sends the received microphone track. */
  private micSenderOf(trackId: string): RemoteParticipant | null {
    for (const participant of this.host.room.remoteParticipants.values()) {
      if (participant.getTrackPublication(Track.Source.Microphone)?.track?.mediaStreamTrack.id === trackId) return participant;
    }
    return null;
  }

  /** Whose received microphone track this is: the person's name when it differs from the identity, else the identity. */
  private speakerName(trackId: string): string | null {
    const participant = this.micSenderOf(trackId);
    if (!participant) return null;
    return participant.name && participant.name !== participant.identity ? participant.name : baseIdentity(participant.identity);
  }

  /** свежийRR of our microphone's sender now. */
  private freshSendReport(now: number) {
    const sender = this.host.micSender()?.track ?? null;
    return this.sendReports.fresh(now, { trackId: sender?.id ?? null, trackLive: sender?.readyState === 'live', connectionAlive: [...this.host.pcs].some(pcAlive), muted: this.host.muted() });
  }

  /** The poll's figures for the call's diagnostics report: the round trip, the receive and our sending. */
  private feedDiagnostics(pass: StatsPass, shown: Pick<PollFacts, 'bufferMs' | 'needMs' | 'concealment'>, now: number): void {
    if (this.read.rtt !== null) callDiag.задержкаМс(this.read.rtt);
    const sdk = sdkQuality(this.host.room);
    const icon = this.значокЗвонка(sdk, now);
    callDiag.опросПриёма(
      receivePollOf({
        ...shown,
        receives: pass.receives,
        transport: pass.transport,
        send: this.freshSendReport(now),
        icon: { качествоLiveKit: sdk, качествоЗначка: icon.quality, причинаЗначка: icon.причинаКачества },
        hidden: document.hidden,
        identityOf: (trackId) => {
          const sender = this.micSenderOf(trackId);
          return sender ? baseIdentity(sender.identity) : null;
        },
      }),
    );
  }

  /** The quality icon and its reason: a lasting receive impairment first, else the score of our figures. */
  значокЗвонка(sdk: QualityLevel, now: number): Pick<RoomUpdate, 'quality' | 'причинаКачества' | 'confirmedReceiveImpairment'> {
    const impaired = this.impairments.reason(now);
    if (impaired && sdk !== 'lost' && sdk !== 'unknown') return { quality: 'poor', причинаКачества: impaired, confirmedReceiveImpairment: true };
    const fresh = this.freshSendReport(now);
    const verdict = scoreQuality(sdk, false, { rttMs: this.read.rtt, jitterMs: fresh?.jitterMs ?? null, loss: fresh?.loss ?? null });
    return { quality: verdict.level, причинаКачества: verdict.reason, confirmedReceiveImpairment: false };
  }
}
