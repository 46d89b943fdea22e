// The records the native start and the processing setter take: the microphone processing from the
// stored settings, and the start's thirteen arguments in the native side's order.
import { readStoredSettings } from '../../../store/voice';
import { echoCancellationWanted, echoMode } from '../micProfile';
import type { NativeCapabilities } from './capabilities';
import { systemEchoSwitchOn } from './switches';
import { settings } from '../engineSettings';

export interface MicSettings {
  echo_cancellation: boolean;
  noise_suppression: boolean;
  auto_gain_control: boolean;
  denoise: boolean;
  gate_on: boolean;
  gate_auto: boolean;
  gate_db: number;
  boost: number;
  system_reference?: boolean;
  echo_watch?: boolean;
  denoise_engine?: 'rnnoise' | 'deepfilter';
}

export type PeerVolume = [identity: string, volume: number];

export interface NativeStartArgs {
  url: string;
  token: string;
  echo_cancellation: boolean;
  noise_suppression: boolean;
  auto_gain_control: boolean;
  dtx: boolean;
  mic_enabled: boolean;
  gate_open: boolean;
  deafened: boolean;
  peer_volumes: PeerVolume[];
  recording_device: string | null;
  playout_device: string | null;
  processing: MicSettings;
}

export function nativeProcessing(capabilities: NativeCapabilities | null): MicSettings {
  const stored = readStoredSettings();
  const echo = echoCancellationWanted();
  return {
    echo_cancellation: echo,
    noise_suppression: settings.browserNoiseSuppression !== '0',
    auto_gain_control: settings.autoGain !== '0',
    denoise: stored.rnnoise,
    gate_on: stored.gateOn,
    gate_auto: stored.gateAuto,
    gate_db: stored.gateThreshold,
    boost: Math.min(2, Math.max(1, stored.micBoost)),
    ...(capabilities?.system_reference ? { system_reference: systemEchoSwitchOn() } : {}),
    ...(capabilities?.echo_watch ? { echo_watch: echoMode() === 'auto' && !echo } : {}),
    ...(capabilities?.deepfilter ? { denoise_engine: stored.denoiser === 'deepfilter' ? ('deepfilter' as const) : ('rnnoise' as const) } : {}),
  };
}

export interface StartIntent {
  url: string;
  token: string;
  dtx: boolean;
  micEnabled: boolean;
  gateOpen: boolean;
  deafened: boolean;
  peerVolumes: PeerVolume[];
  recording: string | null;
  playout: string | null;
  processing: MicSettings;
}

export function startArgs(intent: StartIntent): NativeStartArgs {
  const { processing } = intent;
  return {
    url: intent.url,
    token: intent.token,
    echo_cancellation: processing.echo_cancellation,
    noise_suppression: processing.noise_suppression,
    auto_gain_control: processing.auto_gain_control,
    dtx: intent.dtx,
    mic_enabled: intent.micEnabled,
    gate_open: intent.gateOpen,
    deafened: intent.deafened,
    peer_volumes: intent.peerVolumes,
    recording_device: intent.recording,
    playout_device: intent.playout,
    processing,
  };
}
