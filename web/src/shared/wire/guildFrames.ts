// The gateway frames that change servers: the server itself, its channels, roles and members, its
// lists, join requests, raid guard and events.
import { z } from 'zod';
import { categorySchema, channelSchema, customRoleSchema, guildDetailSchema, maskSchema } from './guilds';
import { guildRoleSchema, memberLookSchema, memberSchema } from './people';
import { frame, frameCount, frameId, frameIds, frameTime, noFields, slim } from './frameParts';

export const guildUpdateFrameSchema = guildDetailSchema
  .pick({
    name: true,
    icon: true,
    badge: true,
    ownerId: true,
    defaultNotificationLevel: true,
    level: true,
    boosts: true,
    boostRevision: true,
    systemChannelId: true,
    afkChannelId: true,
    afkTimeoutSecs: true,
    memberListLabel: true,
    verification: true,
    invitesPaused: true,
    invitesPausedUntil: true,
    invitePauseServerNow: true,
    boostGoal: true,
    boostBarShown: true,
  })
  .partial()
  .extend({ guildId: frameId, header: z.unknown().optional(), emojiMax: z.number().int().min(0).optional() });
export const guildFrameSchema = frame({ guildId: frameId });
export const guildBannedFrameSchema = frame({ guildId: frameId, reason: slim(z.string()) });
export const guildLayoutFrameSchema = frame({ guildId: frameId, channels: z.array(frame({ id: frameId })), categories: z.array(categorySchema) });
export const channelCreateFrameSchema = frame({ guildId: frameId, channel: channelSchema.extend({ topic: slim(z.string()) }) });
export const channelUpdateFrameSchema = channelSchema
  .pick({ name: true, topic: true, private: true, nsfw: true, pinned: true, slowmode: true, userLimit: true })
  .partial()
  .extend({ channelId: frameId, guildId: frameId.optional() });
export const channelFrameSchema = frame({ channelId: frameId });
const channelPermissions = frame({ channelId: frameId, permissions: maskSchema });
export const channelPermsFrameSchema = frame({
  guildId: frameId,
  items: z.array(channelPermissions).optional(),
  channelId: frameId.optional(),
  permissions: maskSchema.optional(),
});
export const rolesUpdateFrameSchema = frame({ guildId: frameId, roles: z.array(customRoleSchema) });
export const memberAddFrameSchema = frame({ guildId: frameId, member: memberSchema.extend({ avatar: slim(z.string()), nickname: slim(z.string()) }) });
export const memberFrameSchema = frame({ guildId: frameId, userId: frameId });
export const memberRolesFrameSchema = frame({ guildId: frameId, changes: z.array(frame({ userId: frameId, roleIds: frameIds })) });
export const memberUpdateFrameSchema = frame({
  guildId: frameId,
  userId: frameId,
  nickname: z.string().nullable().optional(),
  role: guildRoleSchema.optional(),
  look: memberLookSchema.nullish(),
});
export const memberTimeoutFrameSchema = frame({ guildId: frameId, userId: frameId, until: slim(frameTime) });
export const memberVoiceRestrictionFrameSchema = frame({ guildId: frameId, userId: frameId, muted: slim(z.boolean()), deafened: slim(z.boolean()) });
export const modLogFrameSchema = frame({ text: z.string() });
/** Bans or invites of a server changed: the payload is the server's id. */
export const guildIdFrameSchema = frameId;
export const guildOrderFrameSchema = frame({ order: frameIds });
export const collapsedFrameSchema = frame({ collapsed: frameIds });
export const guildRaidFrameSchema = frame({ guildId: frameId, by: slim(z.string()), byId: slim(z.string()), until: slim(z.union([frameTime, frameCount])) });
export const joinRequestsFrameSchema = frame({ guildId: frameId, added: slim(z.union([z.boolean(), frameCount])) });
export const joinRequestDecidedFrameSchema = frame({
  guildId: frameId,
  name: slim(z.string()),
  status: z.string(),
  reason: slim(z.string()),
  welcome: slim(frame({ rules: slim(z.boolean()), onboarding: slim(z.boolean()) })),
});
export const guildsSyncFrameSchema = noFields;

const guildEvent = frame({ id: frameId, guildId: frameId });
export const guildEventFrameSchema = z.discriminatedUnion('t', [
  frame({ t: z.literal('event:upsert'), d: frame({ event: guildEvent }) }),
  frame({ t: z.literal('event:gone'), d: frame({ guildId: frameId, id: frameId }) }),
  frame({ t: z.literal('event:count'), d: frame({ guildId: frameId, id: frameId, n: frameCount }) }),
  frame({ t: z.literal('event:remind'), d: frame({ event: guildEvent, phase: z.enum(['live', 'soon']) }) }),
  frame({ t: z.enum(['event:create', 'event:update', 'event:cancel']), d: noFields }),
]);
