// The state the overlay host dispatches into this page: read exactly as the host writes it, taken
// only when its revision is a safe integer larger than the last one taken, so a late or repeated
// dispatch never draws an older picture over a newer one.
import { z } from 'zod';
import { create } from 'zustand';

export const OVERLAY_STATE_EVENT = 'overlay://state';

const anchor = z.enum(['tl', 'tc', 'tr', 'lm', 'cm', 'rm', 'bl', 'bc', 'br']);

const memberSchema = z.object({
  userId: z.string(),
  name: z.string(),
  speaking: z.boolean(),
  muted: z.boolean(),
  deafened: z.boolean(),
  self: z.boolean(),
  avatar: z.string().optional(),
});

const cardSchema = z.object({
  id: z.string(),
  kind: z.enum(['mention', 'dm', 'call']),
  author: z.string(),
  authorId: z.string(),
  place: z.string(),
  text: z.string(),
  avatar: z.string().optional(),
});

export const overlayStateSchema = z.object({
  revision: z.number().int().nonnegative().refine(Number.isSafeInteger, 'unsafe revision'),
  settings: z.object({
    onlySpeaking: z.boolean(),
    opacity: z.number(),
    voiceCorner: anchor,
    toastCorner: anchor,
    theme: z.enum(['amber', 'ash', 'onyx', 'light', 'system']),
  }),
  voice: z
    .object({
      channel: z.string(),
      link: z.enum(['ok', 'lost']),
      members: z.array(memberSchema),
      hidden: z.number().int().nonnegative(),
      selfState: z.enum(['muted', 'deafened']).nullable(),
    })
    .nullable(),
  deck: z.object({ cards: z.array(cardSchema), count: z.number().int().nonnegative() }),
});

export type OverlayState = z.infer<typeof overlayStateSchema>;

export const useOverlayState = create<{ state: OverlayState | null }>(() => ({ state: null }));

/** Takes the detail when it is a state newer than the one held; true when taken. */
export function acceptOverlayState(detail: unknown): boolean {
  const read = overlayStateSchema.safeParse(detail);
  if (!read.success) return false;
  const held = useOverlayState.getState().state;
  if (held && read.data.revision <= held.revision) return false;
  useOverlayState.setState({ state: read.data });
  return true;
}

/** Listens for the host's states from now on; the page module draws whatever arrived before it. */
export function listenForOverlayState(): () => void {
  const take = (event: Event) => void acceptOverlayState((event as CustomEvent<unknown>).detail);
  window.addEventListener(OVERLAY_STATE_EVENT, take);
  return () => window.removeEventListener(OVERLAY_STATE_EVENT, take);
}
