// The answers of an open guild's reads: its full record as an opening takes it, the own part read
// again after a role change, its members by page or by name, and a channel card seen from outside.
import { z } from 'zod';
import { channelType, guildDetailSchema } from './guilds';
import { withNullMembers } from './people';

const ID_MAX = 128;

/** The detail with the live parts of the load beside it; a broken live part is dropped, not the load. */
export const guildLoadSchema = z.preprocess(
  withNullMembers,
  guildDetailSchema.extend({
    channelReads: z.record(z.string(), z.string()).optional().catch(undefined),
    непрочитано: z.record(z.string(), z.number().int().min(0)).optional().catch(undefined),
    voiceStates: z.record(z.string(), z.array(z.looseObject({ id: z.string() }))).optional().catch(undefined),
    voiceAges: z.record(z.string(), z.number().min(0)).optional().catch(undefined),
    timeouts: z.record(z.string(), z.string()).optional().catch(undefined),
    voiceRestrictions: z.record(z.string(), z.object({ muted: z.boolean(), deafened: z.boolean() })).optional().catch(undefined),
    raid: z.unknown().optional(),
  }),
);
export type GuildLoad = z.output<typeof guildLoadSchema>;

export const ownPermissionsSchema = guildDetailSchema.pick({ id: true, me: true });

/** A page of members; each record is read on its own, so one bad record costs only itself. */
export const memberPageSchema = z.object({ members: z.array(z.unknown()), next: z.string().min(1).max(ID_MAX).nullable().optional() });

export const foundMemberSchema = z.object({
  steamId64: z.string().min(1).max(64),
  name: z.string(),
  nickname: z.string().nullable(),
  avatar: z.string().nullable(),
});
export type FoundMember = z.infer<typeof foundMemberSchema>;
export const memberSearchReplySchema = z.object({ members: z.array(foundMemberSchema).max(10), ещё: z.boolean() });

export const channelCardSchema = z.object({
  id: z.string(),
  name: z.string().min(1).max(64),
  type: channelType,
  guildId: z.string().min(1).max(64),
  guildName: z.string().min(1).max(64),
  guildIcon: z.string().max(2048).nullable().optional(),
});
export type ChannelCard = z.infer<typeof channelCardSchema>;
