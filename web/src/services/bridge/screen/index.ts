// The native screen clients: sources and thumbnails, frame capture and screen sound.
export { nativeCaptureSupported, listScreenSources, sourceThumbnails, stopSourceThumbnails, type ScreenSourceRecord } from './screenSources';
export { startNativeScreenCapture, clampMaxSide, type NativeCaptureHandle } from './nativeCapture';
export { nativeScreenSoundSupported, startNativeScreenSound, validWindowPid, type NativeSoundHandle, type SoundStatus } from './nativeSound';
export type { SourceThumbnail } from './thumbnails';
