// Where the user last asked to be. A late guild load changes the view only while that is still the wish.
import type { View } from './slice';

export interface NavigationWish {
  view: View;
  guildId: string | null;
  /** What the mover asked for inside the guild (a channel, a message, an event); compared by identity. */
  target: unknown;
}

let wish: NavigationWish = { view: 'home', guildId: null, target: null };

/** The destination guard the guild loader consults before it changes the view. */
export const navigationGuard = {
  /** Records a new destination; the returned record stays current until the next move. */
  mark(view: View, guildId: string | null = null, target: unknown = null): NavigationWish {
    wish = { view, guildId, target };
    return wish;
  },
  current: (destination: NavigationWish): boolean => destination === wish,
  /** Whether the user still wants this guild (and this target, when one is given). */
  wants: (guildId: string, target?: unknown): boolean => wish.view === 'guild' && wish.guildId === guildId && (target === undefined || wish.target === target),
  latest: (): NavigationWish => wish,
};
