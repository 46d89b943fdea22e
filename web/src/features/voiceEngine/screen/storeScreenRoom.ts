// The voice store's view of one call's screen work, over the engine's connection.
import type { NativeShareSource, ScreenRoom } from '../../../store/voice';
import type { VoiceConnection } from '../voiceConnection';

export function storeScreenRoom(connection: VoiceConnection): ScreenRoom {
  return {
    startScreenShare: (preset, wantSound, guard) => connection.startScreenShare(preset, wantSound, guard),
    // A screen has no owner process; the engine checks a window's.
    startScreenShareNative: (source: NativeShareSource, preset, wantSound, guard) =>
      connection.startScreenShareNative({ id: source.id, pid: source.pid ?? 0, окно: source.окно }, preset, wantSound, guard),
    stopScreenShare: () => connection.stopScreenShare(),
    screenSurface: () => connection.screenSurface(),
    screenAudioNativeFailed: () => connection.screenAudioNativeFailed(),
    отказВыбораЗаМс: () => connection.отказВыбораЗаМс(),
    screenAudioDenied: () => connection.screenAudioDenied(),
    setScreenActive: (identity) => connection.setScreenActive(identity),
    setScreenPaused: (paused) => connection.setScreenPaused(paused),
    setOwnScreenPreviewPaused: (paused) => connection.setOwnScreenPreviewPaused(paused),
    setScreenAudioFocus: (identity) => connection.setScreenAudioFocus(identity),
    setScreenQuality: (identity, quality) => connection.setScreenQuality(identity, quality),
    переподключитьПоказ: (identity) => connection.переподключитьПоказ(identity),
    screenTrackId: (identity) => connection.screenTrackId(identity),
  };
}
