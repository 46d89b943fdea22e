// Alt+Up and Alt+Down on the rail: the focused node moves one place past its neighbour, by the same
// rules as a drop there. A folder steps among top-level nodes only.
import type { GuildRail } from '../../../shared/wire/guildRail';
import * as store from '../../../store';
import { railAfterDrop } from './railDrop';

export function railMoveByKey(rail: GuildRail, visibleKeys: readonly string[], key: string, direction: -1 | 1): GuildRail | null {
  const keys = key.startsWith('folder:') ? rail.map(store.railNodeKey) : visibleKeys;
  const neighbour = keys[keys.indexOf(key) + direction];
  if (keys.indexOf(key) < 0 || neighbour === undefined) return null;
  return railAfterDrop(rail, key, { kind: 'place', key: neighbour, side: direction < 0 ? 'before' : 'after' }, () => '');
}
