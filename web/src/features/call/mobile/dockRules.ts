// The mobile call dock's sums: how many controls its row holds, and the tile avatar size.
export const DOCK_ROW = 5;

/** A sixth control stands in the row when it is the only one that would overflow and no call-again row needs the sheet. */
export function dockRow(present: number, callAgain: boolean): { limit: number; more: boolean } {
  if (!callAgain && present === DOCK_ROW + 1) return { limit: DOCK_ROW + 1, more: false };
  return { limit: DOCK_ROW, more: callAgain || present > DOCK_ROW };
}

/** With cameras on, avatars follow the tile width between 24 and 64 px. */
export const cameraAvatarSize = (tileWidth: number): number => Math.max(24, Math.min(64, Math.floor(((tileWidth * 9) / 16) * 0.5)));

/** The cameras received on a phone: the focused one alone, else the first four shown. */
export const dockCameras = (visible: readonly string[], focused: string | null): string[] => (focused !== null ? [focused] : visible.slice(0, 4));
