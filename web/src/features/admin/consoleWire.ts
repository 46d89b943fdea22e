// The console's answers as the service sends them; an answer that fails is never shown.
import { z } from 'zod';
import { ВЛОЖЕНИЙ_ПРЕДЕЛ } from '../../shared/chatLimits';
import { maskSchema } from '../../shared/wire/guilds';
import { evidenceSchema } from './evidence/evidenceWire';

const count = z.number().int().nonnegative();
const time = z.string().max(64);
const id = z.string().min(1).max(64);
const clients = z.object({ app: count, web: count });

export const overviewSchema = z.object({
  users: count,
  online: z.array(z.unknown()),
  guilds: count,
  channels: count,
  messages: count,
  bannedUsers: count,
  storageBytes: z.number().nonnegative(),
  pendingDeletion: count.optional(),
  growth: z.object({ usersDay: count, usersWeek: count, guildsWeek: count, messagesDay: count, messagesWeek: count }).optional(),
  recentUsers: z.array(z.object({ steamId64: id, name: z.string(), avatar: z.string().nullable(), createdAt: time })),
});
export type Overview = z.infer<typeof overviewSchema>;

const figure = z.number().nonnegative();
export const metricsSchema = z.object({
  host: z.object({ totalMemoryBytes: figure, availableMemoryBytes: figure.optional(), freeMemoryBytes: figure, load1: figure }),
  process: z.object({ uptimeSeconds: figure, cpuPercent: figure, rssBytes: figure }),
  realtime: z.object({ sockets: count, onlineUsers: count, clients: z.object({ app: count, web: count, both: count }), voiceRooms: count, voiceParticipants: count }),
  activity: z.object({ newUsers24h: count, newGuilds24h: count, messages24h: count, reports24h: count, support24h: count, clientIssues24h: count.optional(), newUsers1h: count }),
  antibot: z.object({
    throttledUsers1h: count,
    подШтрафом: count,
    budgetsBlocked: count,
    рассылок: count,
    понижено: count,
    подНаблюдением: count,
    капча: z.object({ осада: z.boolean(), решено: count, выдано: count, сложностьСейчас: count }).optional(),
  }),
});
export type Metrics = z.infer<typeof metricsSchema>;

export const userRowSchema = z.object({
  steamId64: id,
  name: z.string(),
  avatar: z.string().nullable(),
  online: z.boolean(),
  clients,
  isAdmin: z.boolean(),
  banned: z.boolean(),
  protected: z.boolean(),
  guilds: count,
  voiceChannels: count,
  createdAt: time,
});
export type UserRow = z.infer<typeof userRowSchema>;

export const userPageSchema = z.object({
  строки: z.array(userRowSchema).max(200),
  курсор: z.object({ createdAt: time, steamId64: id }).nullable(),
  ещё: z.boolean(),
});

export const userDetailSchema = userRowSchema.omit({ online: true, clients: true, guilds: true, voiceChannels: true }).extend({
  provider: z.string(),
  username: z.string().nullable(),
  email: z.string().nullable(),
  emailVerified: z.boolean(),
  sessionEpoch: count,
  lastSeenAt: time.nullable(),
  live: z.object({ online: z.boolean(), sockets: count, idle: z.boolean(), clients, voiceChannels: z.array(z.unknown()) }),
  counts: z.object({ guilds: count, guildsOwned: count, friends: count, dms: count, messages30d: count, reportsAgainst: count, reportsFiled: count, supportTickets: count }),
  guilds: z.array(z.object({ id, name: z.string(), owner: z.boolean(), role: z.string(), joinedAt: time })),
  appVersion: z.string().max(200).nullable(),
  webVersion: z.string().max(200).nullable(),
  badge: z.string().max(200).nullable(),
  badgeUntil: time.nullable(),
  deletedAt: time.nullable(),
  deleteAfter: time.nullable(),
});
export type UserDetail = z.infer<typeof userDetailSchema>;

const guildHead = {
  id,
  name: z.string(),
  icon: z.string().nullable(),
  badge: z.string().nullable(),
  ownerId: z.string().nullable(),
  ownerName: z.string().nullable(),
  createdAt: time,
};
export const guildRowSchema = z.object({ ...guildHead, members: count, channels: count });
export type GuildRow = z.infer<typeof guildRowSchema>;
// Older services answer the plain list.
export const guildListSchema = z.union([z.array(guildRowSchema).transform((строки) => ({ строки, ещё: false })), z.object({ строки: z.array(guildRowSchema), ещё: z.boolean() })]);

const place = z.number().int().nullable().optional();
export const cardChannelSchema = z.object({ id, name: z.string().max(100), type: z.string().max(16), private: z.boolean(), position: place });
export const cardRoleSchema = z.object({ id, name: z.string().max(100), color: z.string().max(32).nullable(), permissions: maskSchema, members: count, position: place });
export const cardMemberSchema = z.object({ id, name: z.string(), avatar: z.string().nullable(), role: z.string().max(16), joinedAt: time });
export type CardChannel = z.infer<typeof cardChannelSchema>;
export type CardRole = z.infer<typeof cardRoleSchema>;
export type CardMember = z.infer<typeof cardMemberSchema>;

export const guildCardSchema = z.object({
  ...guildHead,
  badgeUntil: time.nullable(),
  memberCount: count.optional(),
  channelCount: count.optional(),
  voiceChannelCount: count.optional(),
  privateChannelCount: count.optional(),
  roleCount: count.optional(),
  liveVoice: z.array(z.object({ channelId: id, count, sharers: count, cams: count })).max(500),
  channels: z.array(cardChannelSchema).max(100),
  roles: z.array(cardRoleSchema).max(100).optional(),
  members: z.array(cardMemberSchema).max(100),
});
export type GuildCard = z.infer<typeof guildCardSchema>;
/** A further page of one list of a guild card. */
export const cardRowsSchema = <Row extends z.ZodType>(row: Row) => z.object({ строки: z.array(row).max(100), курсор: z.string().max(200).nullable() });

export const REPORT_STATUSES = ['pending', 'resolved', 'dismissed'] as const;
export const reportSchema = z.object({
  id,
  status: z.enum(REPORT_STATUSES),
  targetType: z.string().max(32),
  targetId: z.string().max(64),
  reason: z.string().max(32),
  createdAt: time,
  subjectLabel: z.string().max(300),
  // The object's picture first, then a profile banner.
  subjectImages: z.array(z.string().max(512)).max(4),
  reportedUserId: z.string().max(64).nullable(),
  reportedUserAvatar: z.string().max(512).nullable(),
  reportedUserBadge: z.string().max(200).nullable(),
  context: z.string().max(300).nullable(),
  reporterId: z.string().max(64),
  reporterName: z.string().nullable(),
  reporterReviewed: count,
  reporterUpheld: count,
  messageContent: z.string().max(4000).nullable(),
  attachments: z.array(evidenceSchema).max(ВЛОЖЕНИЙ_ПРЕДЕЛ),
  details: z.string().max(500).nullable(),
  reviewerName: z.string().nullable(),
});
export type Report = z.infer<typeof reportSchema>;
export const reportPageSchema = z.object({ items: z.array(reportSchema).max(100) });

export const auditEntrySchema = z.object({
  id,
  actorId: z.string(),
  actorName: z.string(),
  action: z.string(),
  targetType: z.string(),
  targetId: z.string().nullable(),
  metadata: z.record(z.string(), z.unknown()),
  createdAt: time,
});
export type AuditEntry = z.infer<typeof auditEntrySchema>;
export const auditPageSchema = z.object({ items: z.array(auditEntrySchema).max(100), nextCursor: z.string().nullable() });

export const grantSchema = z.object({ grant: z.string().min(16).max(512), expiresAt: z.number().int().positive() });

export const adminMessageSchema = z.object({
  id,
  authorId: z.string(),
  authorName: z.string(),
  channelId: z.string(),
  channelName: z.string(),
  guildName: z.string().nullable(),
  место: z.string(),
  content: z.string(),
  createdAt: time,
  attachments: z.array(evidenceSchema).max(ВЛОЖЕНИЙ_ПРЕДЕЛ),
});
export type AdminMessage = z.infer<typeof adminMessageSchema>;
export const messageFeedSchema = z.object({ строки: z.array(adminMessageSchema).max(100), курсор: z.string().nullable(), ещё: z.boolean() });

export const noticeSchema = z.object({ id, title: z.string().nullable(), body: z.string(), createdAt: time, expiresAt: time.nullable(), readCount: count });
export const noticePageSchema = z.object({ items: z.array(noticeSchema).max(100), ещё: z.boolean(), курсор: z.string().nullable() });
