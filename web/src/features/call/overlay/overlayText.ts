// What the expanded call overlay says: its title, the title for screen readers, and when the
// invite tile stands in the grid.
const few = (count: number): boolean => {
  const last = count % 10;
  const lastTwo = count % 100;
  return last >= 2 && last <= 4 && !(lastTwo >= 12 && lastTwo <= 14);
};

/** "21 человек", "22 человека", "12 человек". */
export const peopleCount = (count: number): string => `${count} ${few(count) ? 'человека' : 'человек'}`;

export interface OverlayTitleInput {
  reconnecting: boolean;
  channelName: string;
  /** The name of the sharer whose screen is focused, when one is. */
  screenOf: string | null;
}

export function overlayTitle({ reconnecting, channelName, screenOf }: OverlayTitleInput): string {
  if (reconnecting) return 'Переподключение…';
  if (screenOf !== null) return `${channelName} · Экран ${screenOf}`;
  return channelName;
}

/** The title with the head count and, while ringing, who is rung. */
export function overlayLabel(title: string, people: number, rung: readonly string[]): string {
  const ringing = rung.length > 0 ? `, звоним: ${rung.join(', ')}` : '';
  return `${title}, ${peopleCount(people)}${ringing}`;
}

/** The invite tile: at most one person in the call, nobody rung, and not a strip. */
export const inviteTileShown = (people: number, rung: number, strip: boolean): boolean => people <= 1 && rung === 0 && !strip;

/** The avatar of a person tile: 40 px in the strip, else from the tile's width. */
export const overlayAvatarSize = (strip: boolean, tileWidth: number): number => (strip ? 40 : Math.max(28, Math.min(96, Math.floor(((tileWidth * 9) / 16) * 0.55))));
