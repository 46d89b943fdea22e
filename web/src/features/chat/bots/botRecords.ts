// The bot platform's answers that a press on a bot's control reads: the bots that take commands
// in a channel, a control's current definition, and the receipt of a call.
import { z } from 'zod';
import { BOT_USER_ID, uuidSchema } from '../../../shared/wire/common';
import { botCommandInput, botComponentInput } from '../../../shared/wire/bots';

const version = z.number().int().min(1).max(2_147_483_647);
const digest = z.string().regex(/^[0-9a-f]{64}$/);

export const commandBotsPageSchema = z.object({
  items: z
    .array(
      z.object({
        applicationId: uuidSchema,
        serviceId: z.string().regex(BOT_USER_ID),
        installationId: uuidSchema,
        name: z.string().min(1).max(64),
        description: z.string().max(1000),
        icon: z.string().max(2048).nullable(),
        installationVersion: version,
        tokenVersion: version,
      }),
    )
    .max(5),
  nextCursor: z.string().max(512).nullable(),
});
export type CommandBotsPage = z.infer<typeof commandBotsPageSchema>;
export type CommandBot = CommandBotsPage['items'][number];

export const componentDefinitionSchema = z.object({
  applicationId: uuidSchema,
  installationId: uuidSchema,
  installationVersion: version,
  tokenVersion: version,
  channelId: z.string().min(1).max(64),
  messageId: uuidSchema,
  definition: botComponentInput,
  definitionDigest: digest,
});

export const receiptSchema = z.object({
  id: uuidSchema,
  installationId: uuidSchema,
  installationVersion: version,
  tokenVersion: version,
  channelId: z.string().min(1).max(64),
  expiresIn: z.number().int().min(0).max(900),
  replied: z.boolean(),
  replayed: z.boolean(),
});
export type Receipt = z.infer<typeof receiptSchema>;

export interface CallContext {
  tokenVersion: number;
  installationVersion: number;
}

export const commandsPageSchema = z.object({
  applicationId: uuidSchema,
  installationId: uuidSchema,
  installationVersion: version,
  tokenVersion: version,
  channelId: z.string().min(1).max(64),
  items: z.array(z.object({ definition: botCommandInput, definitionDigest: digest })).max(10),
  nextCursor: z.string().max(512).nullable(),
});
export type CommandsPage = z.infer<typeof commandsPageSchema>;

export const referenceChannelsSchema = z.object({
  applicationId: uuidSchema,
  installationId: uuidSchema,
  channelId: z.string().min(1).max(64),
  items: z.array(z.object({ id: z.string().min(1).max(64), name: z.string().max(100) })).max(100),
});
export type ReferenceChannel = z.infer<typeof referenceChannelsSchema>['items'][number];
