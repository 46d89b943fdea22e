// One page of a server's members table, as the settings page reads it.
import { z } from 'zod';
import { anyUserId, guildRoleSchema, memberLookSchema } from './people';

const text = z.string().nullable().optional();
export const tableMemberSchema = z.object({
  steamId64: anyUserId,
  name: z.string(),
  nickname: z.string().nullable().optional(),
  avatar: text,
  frame: text,
  nameplate: text,
  nameStyle: text,
  badge: text,
  guildTag: z.unknown().optional(),
  role: guildRoleSchema,
  roleIds: z.array(z.string()),
  joinedAt: z.string(),
  createdAt: z.string().optional(),
  look: memberLookSchema.optional(),
});

export const membersTablePageSchema = z.object({
  members: z.array(tableMemberSchema),
  ещё: z.boolean(),
  курсор: z.string().nullable(),
});
