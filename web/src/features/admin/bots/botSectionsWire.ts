// The answers behind a bot card's sections: installations, rights in one channel, sent messages,
// recent actions and event deliveries, read exactly as the service sends them.
import { z } from 'zod';
import { botMessageInput } from '../../../shared/wire/bots';
import { safeInt, uuidSchema } from '../../../shared/wire/common';

const time = z.string().max(40);
const ref = z.string().min(1).max(64);
const mask = safeInt(0);
const cursor = z.string().max(100).nullable();
const page = <T extends z.ZodType>(item: T, max: number) => z.object({ items: z.array(item).max(max), nextCursor: cursor });

export const installationSchema = z.object({
  id: uuidSchema,
  guildId: ref,
  guildName: z.string().max(256).nullable(),
  installedBy: ref,
  management: z.enum(['guild', 'webhook']),
  permissions: mask,
  readMessages: z.boolean(),
  listenVoice: z.boolean(),
  events: z.array(z.string().max(64)).max(10),
  channelIds: z.array(ref).max(100),
  roleIds: z.array(ref).max(10),
  managedRoleIds: z.array(ref).max(10),
  version: safeInt(1),
  revokedAt: time.nullable(),
  active: z.boolean(),
  endpointEnabled: z.boolean(),
  endpointVersion: safeInt(0).nullable(),
  endpointOrigin: z.string().max(2048).nullable(),
  storedMessages: safeInt(0),
  pendingDeliveries: safeInt(0),
});
export type Installation = z.infer<typeof installationSchema>;
export const installationsSchema = page(installationSchema, 25);

export const channelRightsSchema = z.object({
  channelId: ref,
  channelName: z.string().max(256).nullable(),
  roles: z.array(z.object({ id: ref, name: z.string().max(256) })).max(10),
  grantedPermissions: mask,
  listenVoiceConsent: z.boolean(),
  managedRoles: z.array(z.object({ id: ref, name: z.string().max(256).nullable(), permissions: mask.nullable(), position: safeInt(0).nullable() })).max(10),
  effectivePermissions: mask,
  writePermissions: mask,
  state: z.enum(['disabled', 'denied', 'current']),
});

const roleOperationSchema = z.object({
  id: uuidSchema,
  targetUserId: ref,
  installationId: uuidSchema,
  installationVersion: safeInt(1),
  tokenVersion: safeInt(0),
  installerId: ref,
  responsibleOwnerId: ref,
  roleId: ref,
  roleName: z.string().max(256),
  rolePermissions: mask,
  rolePosition: safeInt(0),
  desiredPresent: z.boolean(),
  changed: z.boolean(),
  projectionState: z.enum(['pending', 'sending', 'requested', 'unknown', 'not_required']),
});

const policyRefusalSchema = z.object({
  id: uuidSchema,
  installationId: uuidSchema,
  installationVersion: safeInt(1),
  tokenVersion: safeInt(0),
  moderationRevision: safeInt(1),
  commandId: z.string().min(1).max(100),
  responsibleOwnerId: ref,
  reason: z.enum(['automod', 'mention-limit', 'standing']),
  policyRevision: z.string().max(100).nullable(),
  ruleId: z.string().max(128).nullable(),
  contentDigest: z.string().regex(/^[0-9a-f]{64}$/),
  private: z.boolean(),
});

export const activityEntrySchema = z.object({
  id: uuidSchema,
  actorId: z.string().min(1).max(100),
  guildId: ref.nullable(),
  action: z.string().min(1).max(100),
  targetId: z.string().max(100).nullable(),
  channelId: ref.nullable(),
  roleOperation: roleOperationSchema.nullable(),
  policyRefusal: policyRefusalSchema.nullable(),
  createdAt: time,
});
export type ActivityEntry = z.infer<typeof activityEntrySchema>;
export type RoleOperation = z.infer<typeof roleOperationSchema>;
export type PolicyRefusal = z.infer<typeof policyRefusalSchema>;
export const activitySchema = page(activityEntrySchema, 50);

export const deliverySchema = z.object({
  id: uuidSchema,
  installationId: uuidSchema,
  installationVersion: safeInt(1),
  tokenVersion: safeInt(0),
  endpointVersion: safeInt(0),
  channelId: ref,
  event: z.string().min(1).max(64),
  resourceId: z.string().min(1).max(100),
  state: z.enum(['pending', 'sending', 'retry', 'acknowledged', 'refused', 'cancelled', 'unknown']),
  attempts: z.number().int().min(0).max(5),
  lastOutcome: z.string().max(100).nullable(),
  expiresAt: time,
  createdAt: time,
});
export type Delivery = z.infer<typeof deliverySchema>;
export const deliveriesSchema = page(deliverySchema, 25);

export const sentMessageSchema = z.object({
  id: ref,
  channelId: ref,
  installationVersion: safeInt(1),
  tokenVersion: safeInt(0),
  privateUserId: ref.nullable(),
  interactionId: z.string().min(1).max(100).nullable(),
  policyRevision: z.string().max(100).nullable(),
  createdAt: time,
  expiresAt: time.nullable(),
  body: botMessageInput,
  displayName: z.string().max(64).nullable(),
  displayIcon: z.string().regex(/^\/uploads\/[0-9a-f]{32}\.webp$/).nullable(),
});
export const sentMessagesSchema = z.object({ sourceKind: z.enum(['bot', 'webhook']), items: z.array(sentMessageSchema).max(10), nextCursor: cursor });
