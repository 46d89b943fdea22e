// Where a person dragged out of a voice room may go, and how the list scrolls under the pointer.
import type { Channel } from '../../shared/wire/guilds';
import { fullText, type Entry } from '../../shared/entryRules';

export const MOUSE_START_PX = 6;
export const TOUCH_HOLD_MS = 450;
export const TOUCH_SLOP_PX = 8;
export const TOUCH_BUZZ_MS = 12;
export const CATEGORY_OPEN_MS = 600;
export const CATEGORY_FOLD_BACK_MS = 1200;
const EDGE_ZONE_MAX_PX = 56;
const SCROLL_STEP_MAX_PX = 16;

interface DropInputs {
  /** The person dragged is the user. */
  self: boolean;
  /** The target room, or undefined when it is gone. */
  room: Channel | undefined;
  /** The user's own entry into the room (for their own row). */
  entry: Entry | null;
  occupants: number;
}

/** Why the person may not be dropped into the room, or null when they may. */
export function dropRefusal({ self, room, entry, occupants }: DropInputs): string | null {
  if (!room) return 'Канала больше нет';
  if (self) return entry?.refusal ?? null;
  const limit = room.userLimit ?? 0;
  return limit > 0 && occupants >= limit ? fullText(occupants, limit) : null;
}

interface Box {
  top: number;
  bottom: number;
  left: number;
  right: number;
}

/** Pixels to scroll this frame: negative upwards, 0 outside the edge zones or beside the area. */
export function edgeScroll(box: Box, x: number, y: number): number {
  if (x < box.left || x > box.right) return 0;
  const zone = Math.min(EDGE_ZONE_MAX_PX, (box.bottom - box.top) / 4);
  if (zone <= 0) return 0;
  const step = (depth: number) => Math.ceil((Math.min(depth, zone) / zone) * SCROLL_STEP_MAX_PX);
  if (y < box.top + zone) return -step(box.top + zone - y);
  if (y > box.bottom - zone) return step(y - (box.bottom - zone));
  return 0;
}
