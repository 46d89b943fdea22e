// A server's invite links as its managers read them, the answer of a link made, and the change of
// the entry pause. A page is taken whole or not at all.
import { z } from 'zod';

const dateTime = z.string().min(10).max(64).refine((text) => Number.isFinite(Date.parse(text)), 'invalid date');
const count = z.number().int().min(0).max(Number.MAX_SAFE_INTEGER);

export const guildInviteSchema = z.object({
  code: z.string().min(1).max(64),
  createdBy: z.string().min(1),
  createdByName: z.string().nullable(),
  createdByAvatar: z.string().nullable(),
  createdAt: dateTime,
  expiresAt: dateTime.nullable(),
  maxUses: count,
  uses: count,
  temporary: z.boolean().optional(),
  roleIds: z.array(z.string().min(1).max(64)).max(5).optional(),
});
export type GuildInvite = z.infer<typeof guildInviteSchema>;

export const guildInvitePageSchema = z.object({
  invites: z.array(guildInviteSchema),
  ещёСсылки: z.boolean().optional(),
  nextCursor: z.string().nullable().optional(),
});
export interface GuildInvitePage {
  invites: GuildInvite[];
  more: boolean;
  cursor: string | null;
}

/** The page, or null when it breaks a rule: repeated codes, a cursor that disagrees with the more-flag, or more announced without progress. */
export function readInvitePage(body: unknown, sentCursor: string | null): GuildInvitePage | null {
  const parsed = guildInvitePageSchema.safeParse(body);
  if (!parsed.success) return null;
  const { invites, ещёСсылки: more = false, nextCursor: cursor = null } = parsed.data;
  if (new Set(invites.map((invite) => invite.code)).size !== invites.length) return null;
  if (cursor !== null && cursor.trim() === '') return null;
  if (more !== (cursor !== null)) return null;
  if (more && (cursor === sentCursor || invites.length === 0)) return null;
  return { invites, more, cursor };
}

export const createdInviteSchema = z.object({
  code: z.string().min(1).max(64),
  expiresAt: dateTime.nullable().optional(),
  maxUses: count.optional(),
  uses: count.optional(),
  createdAt: dateTime.optional(),
});

const pauseState = { invitesPaused: z.boolean(), invitesPausedUntil: dateTime.nullable() };

export const invitePauseEditBodySchema = z
  .object({
    seconds: z.union([z.literal(-1), z.literal(0), z.literal(900), z.literal(3600), z.literal(21600), z.literal(86400)]),
    expected: z.object(pauseState).strict(),
  })
  .strict();

export const invitePauseAnswerSchema = z.object({ ...pauseState, invitePauseServerNow: dateTime.optional() });
export type InvitePauseAnswer = z.infer<typeof invitePauseAnswerSchema>;
