// Where the store meets the engine's screen work: starting and stopping the own share on either
// path, and what the page receives of the others' shares. The engine registers it when it loads;
// without it the store offers no share.
import type { VoiceRoom } from './roomSeam';

/** The share's sound once started: none asked or captured, captured but silent, or flowing. */
export type ShareSound = 'none' | 'muted' | 'live';

/** The shell's source handed to a native start: its id, a window owner's process id, and whether it is a window. */
export interface NativeShareSource {
  id: string;
  pid: number | null;
  окно: boolean;
}

export interface ShareStartGuard {
  current: () => boolean;
}

/** What the page engine does for screens, for one call's connection. */
export interface ScreenRoom {
  startScreenShare(preset: string, wantSound: boolean, guard: ShareStartGuard): Promise<ShareSound>;
  startScreenShareNative(source: NativeShareSource, preset: string, wantSound: boolean, guard: ShareStartGuard): Promise<ShareSound>;
  stopScreenShare(): Promise<void>;
  /** The surface of the own browser share ("monitor", "window", "browser") or null. */
  screenSurface(): string | null;
  /** The native sound of the own share failed during the start. */
  screenAudioNativeFailed(): boolean;
  /** The last status record of the own share's native sound, or null. */
  screenAudioFailure(): unknown;
  /** How long the browser's picker took before refusing, when it refused. */
  отказВыбораЗаМс(): number | null;
  /** The browser refused the share's sound during the start. */
  screenAudioDenied(): { name: string; message: string } | null;
  setScreenActive(identity: string | null): void;
  setScreenPaused(paused: boolean): void;
  setOwnScreenPreviewPaused(paused: boolean): void;
  setScreenAudioFocus(identity: string | null): void;
  setScreenQuality(identity: string, quality: 'low' | 'max'): void;
  /** Asks the sharer's picture again after it stalled. */
  переподключитьПоказ(identity: string): void;
  /** The share's video track id as the room knows it, for the watch announcement. */
  screenTrackId(identity: string): string | null;
}

export interface ScreenEngine {
  of(room: VoiceRoom): ScreenRoom | null;
  /** The desktop shell can capture screens natively here. */
  нативныйПоказДоступен(): boolean;
  /** The page can capture a screen at all (display capture or the shell). */
  shareAvailable(): boolean;
}

let engine: ScreenEngine | null = null;

/** Registers the engine's screen side; the returned call unregisters it unless it was replaced meanwhile. */
export function provideScreenEngine(next: ScreenEngine): () => void {
  engine = next;
  return () => {
    if (engine === next) engine = null;
  };
}

export const screenEngine = (): ScreenEngine | null => engine;

/** Whether a share can be started here at all. */
export const screenShareAvailable = (): boolean => engine?.shareAvailable() ?? false;

/** Whether the desktop shell captures here, its own picker asking for the source and quality. */
export const nativeScreenShare = (): boolean => engine?.нативныйПоказДоступен() ?? false;
