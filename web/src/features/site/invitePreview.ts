// The guest preview of a guild invite that the landing banner names: read strictly, so that a
// malformed answer shows no banner rather than a broken one.
import { z } from 'zod';
import { запрос } from '../../services/api/apiClient';
import { inviteFromPath, readPendingInvite } from '../../services/session/pendingInvite';

const previewSchema = z.object({
  name: z.string(),
  icon: z.string().max(2048).nullable().optional().catch(null),
  badge: z.string().max(256).nullable().optional().catch(null),
  members: z.number().int().min(0).max(Number.MAX_SAFE_INTEGER).optional().catch(undefined),
});

export interface InvitePreview {
  name: string;
  icon: string | null;
  badge: string | null;
  members: number | null;
}

export function readInvitePreview(body: unknown): InvitePreview | null {
  const parsed = previewSchema.safeParse(body);
  if (!parsed.success) return null;
  const { name, icon, badge, members } = parsed.data;
  return { name, icon: icon || null, badge: badge || null, members: members ?? null };
}

/** The picture's stand-in: the name's first letter in upper case, a dot for an empty name. */
export function previewInitial(name: string): string {
  const first = [...name.trim()][0];
  return first ? first.toLocaleUpperCase('ru') : '•';
}

export async function loadInvitePreview(code: string): Promise<InvitePreview | null> {
  try {
    const outcome = await запрос(`/api/invite-preview/${encodeURIComponent(code)}`);
    return outcome.ok ? readInvitePreview(await outcome.json()) : null;
  } catch {
    return null;
  }
}

/** The guild invite this location points to, or the one remembered in this browser. */
export function guildInviteOfLocation(path: string, now = Date.now()): string | null {
  const invite = inviteFromPath(path) ?? readPendingInvite(now);
  return invite?.вид === 'сервер' ? invite.код : null;
}
