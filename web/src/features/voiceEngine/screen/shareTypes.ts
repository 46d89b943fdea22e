// What the store hands the share and what it hears back.

/** A native share's source: the shell's id, a window owner's process id, and whether it is a window. */
export interface ScreenShareSource {
  id: string;
  pid: number;
  окно: boolean;
}

/** The share's own sound after a start. */
export type ShareSoundState = 'none' | 'muted' | 'live';

export interface ScreenVideoFailure {
  code: 'source-closed' | 'frame-conversion' | 'capture-failed' | 'fallback-failed';
  message: string;
}

/** A start's guard: the caller's own test of still being current. */
export interface ShareStartGuard {
  current: () => boolean;
}

/** The store's side of a running share (beside the room's handlers). */
export interface ScreenHandlers {
  /** A media-room token for the share leg, or null. */
  onScreenLegToken(): Promise<string | null>;
  onScreenVideoFailure(failure: ScreenVideoFailure): void;
  /** The native share sound stopped; the recorded failure status. */
  onScreenAudioFailure(failure: unknown): void;
  /** The encoder fell back from hardware to software, once per share. */
  onScreenFellBack(previous: string, current: string): void;
  /** Viewers' clamp words changed (sharer identity → wire text). */
  onScreenClamps(clamps: ReadonlyMap<string, string>): void;
}

export type ScreenQualityChoice = 'low' | 'max';
