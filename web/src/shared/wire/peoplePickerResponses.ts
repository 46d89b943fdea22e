// Who the user may start a conversation with, as the service lists them; one bad entry rejects the list.
import { z } from 'zod';

const sharedGuild = z.object({ id: z.string().min(1), name: z.string().min(1), icon: z.string().nullable() });
const candidate = z.object({
  steamId64: z.string().min(1),
  name: z.string().min(1),
  avatar: z.string().nullable(),
  friend: z.boolean().optional(),
  online: z.boolean().optional(),
  username: z.string().nullable().optional(),
  badge: z.string().nullable().optional(),
  guilds: z.array(sharedGuild).optional(),
});
const candidates = z.object({ candidates: z.array(candidate) });

export interface PickerCandidate {
  steamId64: string;
  name: string;
  avatar: string | null;
  online: boolean;
  друг: boolean;
  общие: { id: string; name: string; icon: string | null }[];
  username: string | null;
  badge: string | null;
}

export function readPickerCandidates(body: unknown): PickerCandidate[] | null {
  const parsed = candidates.safeParse(body);
  if (!parsed.success) return null;
  const list = parsed.data.candidates;
  if (new Set(list.map((one) => one.steamId64)).size !== list.length) return null;
  return list.map((one) => ({
    steamId64: one.steamId64,
    name: one.name,
    avatar: one.avatar,
    online: one.online ?? false,
    друг: one.friend ?? false,
    общие: one.guilds ?? [],
    username: one.username ?? null,
    badge: one.badge ?? null,
  }));
}
