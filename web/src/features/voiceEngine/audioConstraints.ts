// Changing the browser's processing of the live capture during a call (echo cancellation, noise
// suppression, automatic gain): one change at a time, only the newest echo-only request, the
// capture restarted with the microphone held shut, and DTX dropped once echo cancellation runs.
import type { LocalAudioTrack } from 'livekit-client';
import type { AudioConstraintsWish } from '../../store/voice';
import { captureEchoActive, denoiserInPage, echoCancellationWanted, echoMode, micConstraints } from './micProfile';
import type { MicChain } from './micChain';
import { withMicHeldShut } from './micHold';
import { ownAgcAllowed } from './processing/agcMemory';
import { rawCapture } from './sdkHooks';

const KEYS = ['echoCancellation', 'noiseSuppression', 'autoGainControl'] as const;

/** A value of "all" or "remote-only" counts as on; a setting the browser does not report is taken as applied. */
export function settingsSatisfy(applied: MediaTrackSettings, wanted: AudioConstraintsWish): boolean {
  return KEYS.every((key) => {
    const value = (applied as Record<string, unknown>)[key];
    return wanted[key] === undefined || value === undefined || (value !== false) === wanted[key];
  });
}

export interface AudioConstraintsDeps {
  chain: MicChain;
  track(): LocalAudioTrack | null;
  userMuted(): boolean;
  publishedWithDtx(track: LocalAudioTrack): boolean;
  /** Restarts the capture with these constraints and rebuilds what hangs on it. */
  restart(track: LocalAudioTrack, constraints: MediaTrackConstraints): Promise<void>;
  /** The browser's gain for this call's capture: off while the page's own gain takes its place. */
  browserGain(): boolean;
  dropDtx(track: LocalAudioTrack): Promise<void>;
  /** Publishes the microphone anew after a failed change; answers whether that worked. */
  recover(): Promise<boolean>;
  report(text: string, key: string): void;
}

const notApplied = () => Object.assign(new Error('Настройки обработки микрофона не применились'), { name: 'NotReadableError' });

export class AudioConstraintChanges {
  private echoIntent: object | null = null;

  constructor(private readonly deps: AudioConstraintsDeps) {}

  request(partial: AudioConstraintsWish): Promise<void> {
    const echoOnly = Object.keys(partial).length === 1 && partial.echoCancellation !== undefined;
    const intent = echoOnly ? (this.echoIntent = {}) : null;
    return this.deps.chain.run(() => (intent && intent !== this.echoIntent ? Promise.resolve() : this.apply(partial)));
  }

  private async apply(partial: AudioConstraintsWish): Promise<void> {
    const track = this.deps.track();
    if (!track) return;
    // With a processor set, the SDK's track is the processed output; the capture's settings are the raw track's.
    const capture = () => rawCapture(track);
    if (capture().readyState === 'ended') return;
    const wanted = { ...partial };
    if (echoMode() === 'auto' && wanted.echoCancellation !== undefined) wanted.echoCancellation = echoCancellationWanted();
    if (wanted.noiseSuppression) wanted.noiseSuppression = !denoiserInPage();
    if (wanted.autoGainControl !== undefined && ownAgcAllowed()) wanted.autoGainControl = this.deps.browserGain();
    const satisfied = settingsSatisfy(capture().getSettings(), wanted);
    const loseDtx = this.deps.publishedWithDtx(track) && (wanted.echoCancellation ?? captureEchoActive(capture()));
    if (satisfied && !loseDtx) return;
    try {
      await withMicHeldShut(
        track,
        async () => {
          if (satisfied) return;
          const deviceId = capture().getSettings().deviceId;
          await this.deps.restart(track, { ...micConstraints(null, this.deps.browserGain()), ...(deviceId ? { deviceId: { exact: deviceId } } : {}), ...wanted });
          if (!settingsSatisfy(capture().getSettings(), wanted)) throw notApplied();
        },
        loseDtx || echoMode() === 'auto',
        this.deps.userMuted,
      );
      if (loseDtx) await this.deps.dropDtx(track);
    } catch (error) {
      console.warn('[mic] настройки обработки микрофона не применились — публикую заново:', error);
      if (!(await this.deps.recover())) this.deps.report('Микрофон недоступен — переподключитесь к звонку', 'gone');
    }
  }
}
