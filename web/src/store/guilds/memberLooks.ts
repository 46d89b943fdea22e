// The guild tag looks of people, per server: offered by "guild:tag" frames and profile loads.
import { z } from 'zod';
import { create } from 'zustand';

const colour = z.string().regex(/^#[0-9a-fA-F]{6}$/);
export const guildTagLookSchema = z.object({
  guildId: z.string().min(1).max(128),
  identityVersion: z.number().int().min(1),
  revision: z.number().int().min(1),
  config: z
    .object({
      text: z.string().min(1).max(16),
      icon: z.unknown(),
      color: colour.optional(),
      accent: colour.optional(),
      letters: z.enum(['gradient', 'tinted']).optional(),
      // The plain font is the absence of one.
      font: z.string().min(1).refine((font) => font !== 'обычный').optional(),
    })
    .nullable(),
});
export type GuildTagLook = z.infer<typeof guildTagLookSchema>;

interface MemberLooks {
  виды: Record<string, GuildTagLook>;
  принять(look: unknown): boolean;
  reset(): void;
}

/** A stored look of the same identity with a newer revision keeps its config; a new identity replaces it. */
export function mergeLook(stored: GuildTagLook | undefined, offered: GuildTagLook): GuildTagLook {
  if (!stored || stored.identityVersion !== offered.identityVersion) return offered;
  return stored.revision > offered.revision ? { ...offered, revision: stored.revision, config: stored.config } : offered;
}

export const useMemberLooks = create<MemberLooks>((set, get) => ({
  виды: {},
  принять(look) {
    const parsed = guildTagLookSchema.safeParse(look);
    if (!parsed.success) return false;
    const merged = mergeLook(get().виды[parsed.data.guildId], parsed.data);
    set((state) => ({ виды: { ...state.виды, [merged.guildId]: merged } }));
    return true;
  },
  reset() {
    set({ виды: {} });
  },
}));
