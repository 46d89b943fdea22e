// The bot desk's answers as the service sends them; a moderation answer that still shows a live
// token is not one the service gives, so it fails like any other unreadable answer.
import { z } from 'zod';
import { botCommandInput } from '../../../shared/wire/bots';
import { uuidSchema } from '../../../shared/wire/common';

const time = z.string().max(40);
const person = z.string().min(1).max(64);
const reason = z.string().max(500);
const cursor = z.string().max(100).nullable();

export const adminBotSchema = z.object({
  id: uuidSchema,
  serviceId: z.string().max(64),
  kind: z.enum(['bot', 'webhook']),
  name: z.string().min(1).max(64),
  description: z.string().max(1000),
  tokenActive: z.boolean(),
  tokenVersion: z.number().int().nonnegative(),
  listed: z.boolean(),
  public: z.boolean(),
  catalogBlockedAt: time.nullable(),
  catalogBlockedReason: reason.nullable(),
  installCount: z.number().int().nonnegative(),
  createdAt: time,
  ownerId: person,
  ownerName: z.string().max(256).nullable(),
  status: z.enum(['active', 'banned', 'deleted']),
  revision: z.number().int().positive(),
  reason: reason.nullable(),
  moderatedBy: person.nullable(),
  moderatedAt: time.nullable(),
  deletedAt: time.nullable(),
  policyRefusalCount: z.number().int().nonnegative(),
  commandRevision: z.number().int().min(1).max(2147483647),
  official: z.boolean().default(false),
});
export type AdminBot = z.infer<typeof adminBotSchema>;

export const botListSchema = z.object({ items: z.array(adminBotSchema).max(25), nextCursor: cursor });

export const botCardSchema = z.object({
  application: adminBotSchema,
  commands: z.array(z.object({ name: z.string().max(32), definition: botCommandInput })).max(100),
  decisions: z.array(z.object({ id: uuidSchema, applicationId: uuidSchema, actorId: person, action: z.enum(['ban', 'restore', 'delete']), reason, revision: z.number().int().positive(), createdAt: time })).max(32),
  catalogDecisions: z.array(z.object({ id: uuidSchema, applicationId: uuidSchema, actorId: person, action: z.enum(['blocked', 'restored', 'official', 'unofficial']), reason, createdAt: time })).max(32),
  activityRetention: z.number().int().min(1).max(128),
  moderationRetention: z.number().int().min(1).max(32),
  policyRefusalRetention: z.number().int().min(1).max(32),
  voiceClosure: z.literal('unconnected'),
});
export type BotCard = z.infer<typeof botCardSchema>;

export const moderationResultSchema = z.object({
  applicationId: uuidSchema,
  revision: z.number().int().positive(),
  status: z.enum(['active', 'banned', 'deleted']),
  tokenActive: z.literal(false),
  revokedInstallations: z.number().int().min(0).max(100),
  voiceClosure: z.literal('unconnected'),
});
export const catalogResultSchema = z.object({ applicationId: uuidSchema, blocked: z.boolean(), official: z.boolean() });
