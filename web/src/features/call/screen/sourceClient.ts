// Where the picker takes the shell's sources and their thumbnails from: the bridge's screen client in
// the desktop program; elsewhere the picker lists nothing.
import type { NativeSourceEntry } from '../../../store/voice';
import { isDesktopShell } from '../../../services/bridge/nativeBridge';
import { listScreenSources, sourceThumbnails, stopSourceThumbnails } from '../../../services/bridge/screen';

/** A thumbnail: width × height BGRA pixels. */
export interface SourceShot {
  id: string;
  ширина: number;
  высота: number;
  байты: Uint8Array;
}

export interface ScreenSourceClient {
  list(): Promise<NativeSourceEntry[] | null>;
  shots(ids: readonly string[], maxSide: number): Promise<SourceShot[]>;
  stop(): void;
}

// The desktop program's shell lists its sources; elsewhere there are none.
const client: ScreenSourceClient | null = isDesktopShell() ? { list: listScreenSources, shots: sourceThumbnails, stop: stopSourceThumbnails } : null;

export const listSources = (): Promise<NativeSourceEntry[] | null> => client?.list() ?? Promise.resolve(null);
export const sourceShots = (ids: readonly string[], maxSide: number): Promise<SourceShot[]> => client?.shots(ids, maxSide) ?? Promise.resolve([]);
export const stopSourceShots = (): void => client?.stop();
