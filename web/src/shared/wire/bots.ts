// Wire records of what bots send, of server stickers and of GIFs.
import { gifFilePrefixes } from '../gifService';
import { z } from 'zod';
import { BOT_USER_ID, hexColor, safeInt, uploadPathSchema, uuidSchema, codePoints } from './common';
import { чистыйТекст } from '../text';
import { этоОдинЭмодзи } from '../emoji';

const SURROGATE_HALF = /(?:[\uD800-\uDBFF](?![\uDC00-\uDFFF]))|(?:(?<![\uD800-\uDBFF])[\uDC00-\uDFFF])/;
export const botText = z.string().refine((text) => !text.includes('\u0000') && !SURROGATE_HALF.test(text), 'unsupported Unicode text');
// eslint-disable-next-line no-control-regex -- labels refuse control characters
const label = botText.transform((text) => text.trim()).pipe(z.string().min(1).max(64).regex(/^[^\u0000-\u001F\u007F]*$/));
const commandName = z.string().regex(/^[a-z][a-z0-9_-]{0,31}$/);

export const botCommandInput = z
  .strictObject({
    name: commandName,
    description: botText.transform((text) => text.trim()).pipe(z.string().min(1).max(100)),
    options: z
      .array(
        z.strictObject({
          name: commandName,
          description: botText.transform((text) => text.trim()).pipe(z.string().min(1).max(100)),
          type: z.enum(['string', 'integer', 'boolean', 'user', 'channel']),
          required: z.boolean().default(false),
        }),
      )
      .max(25)
      .default([]),
  })
  .refine((command) => new Set(command.options.map((option) => option.name)).size === command.options.length, 'duplicate command option');

const componentId = z.string().min(1).max(64);
export const botComponentInput = z.discriminatedUnion('type', [
  z.strictObject({
    type: z.literal('button'),
    id: componentId,
    label,
    style: z.enum(['primary', 'secondary', 'danger']).default('secondary'),
    disabled: z.boolean().default(false),
  }),
  z.strictObject({
    type: z.literal('select'),
    id: componentId,
    label,
    options: z.array(z.strictObject({ label, value: z.string().min(1).max(100) })).min(1).max(25),
  }),
  z.strictObject({
    type: z.literal('form'),
    id: componentId,
    label,
    fields: z
      .array(
        z.strictObject({
          id: z.string().min(1).max(64).refine((id) => id !== '__proto__', 'reserved form key'),
          label,
          required: z.boolean().default(false),
          maxLength: z.number().int().min(1).max(1000).default(200),
        }),
      )
      .min(1)
      .max(5),
  }),
]);

export const botCardInput = z.strictObject({
  title: botText.pipe(z.string().max(200)),
  description: botText.pipe(z.string().max(2000)).default(''),
  color: hexColor.optional(),
  fields: z.array(z.strictObject({ name: z.string().max(100), value: z.string().max(500) })).max(10).default([]),
});

export const botMessageInput = z
  .strictObject({
    content: botText.transform((text) => text.trim()).pipe(z.string().max(4000)).default(''),
    cards: z.array(botCardInput).max(5).default([]),
    components: z.array(botComponentInput).max(5).default([]),
  })
  .superRefine((message, ctx) => {
    if (message.content === '' && message.cards.length === 0 && message.components.length === 0) {
      ctx.addIssue({ code: 'custom', message: 'empty message' });
      return;
    }
    const ids = message.components.map((component) => component.id);
    if (new Set(ids).size !== ids.length) ctx.addIssue({ code: 'custom', message: 'duplicate component id' });
    for (const component of message.components) {
      const inner =
        component.type === 'select' ? component.options.map((option) => option.value) : component.type === 'form' ? component.fields.map((field) => field.id) : [];
      if (new Set(inner).size !== inner.length) ctx.addIssue({ code: 'custom', message: 'duplicate component option or field' });
    }
  });

export const BOT_INTERACTION_INPUT_BYTES = 14_336;
const interactionValue = z.union([botText.pipe(z.string().max(1000)), z.number().int().refine(Number.isSafeInteger), z.boolean()]);
export const botInteractionInput = z
  .strictObject({
    channelId: z.string().min(1).max(64),
    definitionDigest: z.string().regex(/^[0-9a-f]{64}$/),
    command: commandName.optional(),
    messageId: uuidSchema.optional(),
    componentId: z.string().min(1).max(64).optional(),
    values: z.custom<Record<string, unknown>>(
      (value) =>
        value !== null &&
        typeof value === 'object' &&
        Object.getPrototypeOf(value) === Object.prototype &&
        !Object.prototype.hasOwnProperty.call(value, '__proto__'),
      'plain own interaction values required',
    ),
  })
  .superRefine((input, ctx) => {
    const byCommand = input.command !== undefined && input.messageId === undefined && input.componentId === undefined;
    const byComponent = input.command === undefined && input.messageId !== undefined && input.componentId !== undefined;
    if (!byCommand && !byComponent) ctx.addIssue({ code: 'custom', message: 'one interaction target required' });
    const entries = Object.entries(input.values);
    if (entries.length > 25 || entries.some(([key, value]) => key.length > 64 || !interactionValue.safeParse(value).success)) {
      ctx.addIssue({ code: 'custom', message: 'plain own interaction values required' });
    }
    if (new TextEncoder().encode(JSON.stringify(input)).length > BOT_INTERACTION_INPUT_BYTES) {
      ctx.addIssue({ code: 'custom', message: 'interaction input exceeds event budget' });
    }
  });

export const messageBotSchema = z.object({
  app: uuidSchema,
  ref: uuidSchema,
  hook: z.literal(true).optional(),
  name: z.string().min(1).max(64).optional(),
  avatarCleared: z.literal(true).optional(),
  icon: uploadPathSchema.optional(),
  cards: z.array(botCardInput).max(5).optional(),
  components: z.array(botComponentInput).max(5).optional(),
  via: z
    .object({ userId: z.string().max(64), name: z.string().max(64), command: z.string().optional(), interaction: uuidSchema.optional() })
    .optional(),
});

const int31 = safeInt(1, 2_147_483_647);
export const botPrivateReplySchema = z.object({
  id: uuidSchema,
  channelId: z.string().min(1).max(64),
  interactionId: uuidSchema,
  applicationId: uuidSchema,
  installationId: uuidSchema,
  installationVersion: int31,
  tokenVersion: int31,
  serviceId: z.string().regex(BOT_USER_ID),
  sourceKind: z.literal('bot'),
  name: z.string().max(64),
  icon: uploadPathSchema.nullable().default(null),
  body: botMessageInput,
  policyRevision: uuidSchema,
  expiresIn: z.number().int().min(0).max(900),
});

// The bot platform's records: applications as their owner sees them, the catalogue, consent,
// installations, a guild's integrations, event settings and registered commands.
const botUpload = uploadPathSchema.nullable();
const mask = safeInt(0);
const count = safeInt(0);
const time = z.string().max(40);
const shortId = z.string().max(64);
const botUserIdSchema = z.string().regex(BOT_USER_ID);
export const BOT_TOKEN = /^qrnbot_[0-9a-f-]{36}_[A-Za-z0-9_-]{43}$/;
export const botTokenSchema = z.string().regex(BOT_TOKEN);

export const botApplicationSchema = z.object({
  id: uuidSchema,
  serviceId: botUserIdSchema,
  kind: z.enum(['bot', 'webhook']),
  name: z.string().min(1).max(64),
  description: z.string().max(1000),
  icon: botUpload,
  botAvatar: botUpload,
  tokenActive: z.boolean(),
  tokenVersion: safeInt(1),
  disabled: z.boolean(),
  public: z.boolean(),
  messageContent: z.boolean(),
  listed: z.boolean(),
  defaultPermissions: mask,
  installCount: count,
  eventsUrl: z.string().max(2048).nullable(),
  eventsVersion: count,
  eventsSecretSet: z.boolean(),
  catalogBlockedAt: time.nullable(),
  catalogBlockedReason: z.string().max(500).nullable(),
  createdAt: time,
});
export type BotApplication = z.infer<typeof botApplicationSchema>;
export const botApplicationListSchema = z.array(botApplicationSchema).max(20);
export const createdApplicationSchema = z.object({ application: botApplicationSchema, token: botTokenSchema });
export const issuedTokenSchema = z.object({ token: botTokenSchema.nullable(), tokenVersion: safeInt(1) });

const catalogEntry = z.object({
  id: uuidSchema,
  name: z.string().min(1).max(64),
  description: z.string().max(1000),
  icon: botUpload,
  botAvatar: botUpload,
  serviceId: botUserIdSchema,
  installCount: count,
  ownerName: z.string().max(100).nullable(),
  official: z.boolean().default(false),
});
export type CatalogEntry = z.infer<typeof catalogEntry>;
export const catalogPageSchema = z.object({
  items: z.array(catalogEntry).max(50),
  next: z.string().max(80).nullable(),
  recommended: z.array(catalogEntry).max(8).default([]),
});

export const consentCardSchema = z.object({
  application: catalogEntry.extend({ public: z.boolean(), messageContent: z.boolean(), defaultPermissions: mask, available: z.boolean(), mine: z.boolean() }),
  guilds: z.array(z.object({ id: shortId, name: z.string().max(100), icon: z.string().max(200).nullable(), installed: z.boolean() })).max(100),
});
export type ConsentCard = z.infer<typeof consentCardSchema>;

const grantFields = {
  permissions: mask,
  readMessages: z.boolean(),
  listenVoice: z.boolean(),
  events: z.array(z.string().max(64)).max(10),
  channelIds: z.array(shortId).max(100),
  roleIds: z.array(shortId).max(10),
  managedRoleIds: z.array(shortId).max(10),
};
export const consentGuildSchema = z.object({
  applicationFlags: z.object({ messageContent: z.boolean() }).optional(),
  permissions: mask,
  channels: z.array(z.object({ id: shortId, name: z.string().max(100), type: z.string().max(16), categoryId: shortId.nullable(), permissions: mask })).max(2000),
  installation: z.object({ id: uuidSchema, ...grantFields, version: safeInt(1) }).nullable(),
});
export type ConsentGuild = z.infer<typeof consentGuildSchema>;

const installationFields = { id: uuidSchema, applicationId: uuidSchema, ...grantFields, version: safeInt(1) };
export const installationSchema = z.object({ ...installationFields, name: z.string().max(64), icon: botUpload, serviceId: botUserIdSchema });
export const placedInstallationSchema = z.object({ ...installationFields, guildId: shortId });

export const integrationsSchema = z.object({
  bots: z
    .array(
      installationSchema.extend({
        description: z.string().max(1000),
        botAvatar: botUpload,
        public: z.boolean(),
        official: z.boolean().default(false),
        roleId: shortId.nullable(),
        installedBy: shortId.nullable(),
        installedByName: z.string().max(100).nullable(),
        installedAt: time,
      }),
    )
    .max(50)
    .nullable(),
  webhooks: z
    .array(
      z.object({
        id: uuidSchema,
        serviceId: botUserIdSchema,
        name: z.string().max(80),
        icon: botUpload,
        channelId: shortId,
        channelName: z.string().max(100),
        createdBy: shortId.nullable(),
        createdByName: z.string().max(100).nullable(),
        createdAt: time,
        lastUsedAt: time.nullable(),
        tokenActive: z.boolean(),
        tokenVersion: safeInt(1).default(1),
        urlStored: z.boolean().default(false),
        disabled: z.boolean().default(false),
      }),
    )
    .max(500)
    .nullable(),
});
export type Integrations = z.infer<typeof integrationsSchema>;

// A channel's webhooks and the answers that carry a webhook's address: an address is taken only
// when the token, the legacy paths and the current path all name this webhook and one secret.
const dateTime = z.string().datetime({ offset: true });
export const channelWebhookSchema = z.object({
  id: uuidSchema,
  serviceId: botUserIdSchema,
  name: z.string().min(1).max(64),
  icon: botUpload,
  channelId: shortId.optional(),
  ownerId: shortId,
  ownerName: z.string().max(128).nullable(),
  createdAt: dateTime,
  disabled: z.boolean(),
  deletedAt: dateTime.nullable(),
  revokedAt: dateTime.nullable(),
  tokenVersion: safeInt(1),
  tokenActive: z.boolean(),
  urlStored: z.boolean().default(false),
  installationId: uuidSchema,
  installedBy: shortId,
  installedByName: z.string().max(128).nullable(),
  messagesSent: z.number().int().min(0).max(5000),
  lastUsedAt: dateTime.nullable(),
});
export type ChannelWebhook = z.infer<typeof channelWebhookSchema>;
export const channelWebhookListSchema = z.array(channelWebhookSchema).max(10);
export const changedWebhookSchema = channelWebhookSchema.extend({ channelId: shortId, channelName: z.string().max(100) });

const SECRET = /^[A-Za-z0-9_-]{43}$/;
const legacyPath = (id: string) => `/api/incoming-webhooks/v1/${id}`;
const currentPath = (id: string, secret: string) => `/api/webhooks/${id}/${secret}`;

/** The secret of a consistent address set, '' for an empty one, null when the parts disagree. */
export function webhookSecretOf(id: string, answer: { token: string | null; path: string | null; secretPath: string | null; webhookPath?: string | null }): string | null {
  const { token, path, secretPath, webhookPath } = answer;
  if (!token && !path && !secretPath && !webhookPath) return '';
  const prefix = `qrnhook_${id}_`;
  if (!token?.startsWith(prefix)) return null;
  const secret = token.slice(prefix.length);
  if (!SECRET.test(secret) || path !== legacyPath(id) || secretPath !== `${path}/${secret}`) return null;
  if (webhookPath != null && webhookPath !== currentPath(id, secret)) return null;
  return secret;
}

const addressed = <T extends { id: string; token: string | null; path: string | null; secretPath: string | null; webhookPath?: string | null }>(answer: T) => ({ ...answer, webhookPath: answer.webhookPath ?? answer.secretPath });
const addresses = { token: z.string().max(200).nullable(), path: z.string().max(200).nullable(), secretPath: z.string().max(300).nullable(), webhookPath: z.string().max(300).nullable().optional() };
export const createdWebhookSchema = z
  .object({ id: uuidSchema, installationId: uuidSchema, name: z.string().max(64), icon: botUpload, tokenVersion: safeInt(1), serviceId: botUserIdSchema.optional(), channelId: shortId.optional(), ...addresses })
  .refine((answer) => webhookSecretOf(answer.id, answer) !== null, 'inconsistent webhook address')
  .transform(addressed);
export type CreatedWebhook = z.infer<typeof createdWebhookSchema>;
export const rotatedWebhookSchema = z
  .object({ id: uuidSchema, tokenVersion: safeInt(1), ...addresses })
  .refine((answer) => webhookSecretOf(answer.id, answer) !== null, 'inconsistent webhook address')
  .transform(addressed);
export const revealedWebhookSchema = z
  .object({ id: uuidSchema, tokenVersion: safeInt(1), webhookPath: z.string().max(300), secretPath: z.string().max(300) })
  .refine((answer) => {
    const secret = answer.secretPath.slice(legacyPath(answer.id).length + 1);
    return SECRET.test(secret) && answer.secretPath === `${legacyPath(answer.id)}/${secret}` && answer.webhookPath === currentPath(answer.id, secret);
  }, 'inconsistent webhook address');
export const incomingAnswerSchema = z.object({ id: z.string().min(1).max(64), channel_id: z.string().min(1).max(64), webhook_id: z.string().min(1).max(64) });

export const eventsResultSchema = z.object({ url: z.string().max(2048).nullable(), version: count, installations: count.nullable(), secret: z.string().max(100).nullable() });
export const eventTestSchema = z.object({ id: z.string().max(64), outcome: z.enum(['acknowledged', 'retryable', 'refused', 'unknown']) });
export const ownerCommandsSchema = z.object({
  revision: count,
  items: z
    .array(
      z.object({
        name: z.string().max(32),
        description: z.string().max(100),
        options: z.array(z.object({ name: z.string().max(32), description: z.string().max(100), type: z.string().max(16), required: z.boolean().default(false) })).max(25).default([]),
      }),
    )
    .max(100),
});
export type OwnerCommands = z.infer<typeof ownerCommandsSchema>;

// Stickers.
export const ФОРМА_ПУТИ_СТИКЕРА = /^\/uploads\/[0-9a-f]{32}\.(?:webp|png)$/;
export const stickerPathSchema = z.string().regex(ФОРМА_ПУТИ_СТИКЕРА);
export function кадрСтикера(path: string): string {
  return path.replace(/\.(?:webp|png)$/, '_t.webp');
}

export const messageStickerSchema = z.union([
  z.object({ id: z.string(), gone: z.literal(true) }),
  z.object({
    id: z.string(),
    guildId: z.string(),
    name: z.string(),
    description: z.string(),
    url: stickerPathSchema,
    width: z.number().int().min(1).max(320),
    height: z.number().int().min(1).max(320),
    animated: z.boolean(),
  }),
]);
export type MessageSticker = z.infer<typeof messageStickerSchema>;
export const стикерЖив = (sticker: MessageSticker): sticker is Extract<MessageSticker, { url: string }> => !('gone' in sticker);
export function подписьСтикера(sticker: { name: string; description?: string }): string {
  return `Стикер «${sticker.name}»${sticker.description ? `: ${sticker.description}` : ''}`;
}

export const stickerMetaSchema = z.object({
  name: z.string().max(240).transform((text) => чистыйТекст(text)).refine((text) => codePoints(text) >= 2 && codePoints(text) <= 30, 'имя: от 2 до 30 символов'),
  description: z
    .string()
    .max(800)
    .transform((text) => чистыйТекст(text))
    .refine((text) => text === '' || (codePoints(text) >= 2 && codePoints(text) <= 100), 'описание: пустое или от 2 до 100 символов')
    .default(''),
  tags: z.string().max(1600).transform((text) => чистыйТекст(text)).refine((text) => codePoints(text) <= 200, 'теги: не больше 200 символов').default(''),
  emoji: z
    .string()
    .transform((text) => text.trim())
    .pipe(z.string().min(1).max(64))
    .superRefine((text, ctx) => {
      const verdict = этоОдинЭмодзи(text);
      if (verdict === null) ctx.addIssue({ code: 'custom', message: 'этот браузер не умеет проверять эмодзи' });
      else if (!verdict) ctx.addIssue({ code: 'custom', message: 'связанный эмодзи: один эмодзи' });
    }),
});

export const guildStickerSchema = z.object({
  id: z.string(),
  guildId: z.string(),
  name: z.string(),
  description: z.string(),
  tags: z.string(),
  emoji: z.string(),
  url: stickerPathSchema,
  width: z.number().int().min(1).max(320),
  height: z.number().int().min(1).max(320),
  animated: z.boolean(),
  createdBy: z.string().nullable(),
  createdAt: z.string(),
  // The slim form leaves out false.
  frozen: z.boolean().default(false),
});
export type GuildSticker = z.infer<typeof guildStickerSchema>;
export const guildStickerLibrarySchema = z.object({ stickers: z.array(guildStickerSchema), max: z.number().int().min(0), enabled: z.boolean() });
export type GuildStickerLibrary = z.infer<typeof guildStickerLibrarySchema>;
export const myStickersSchema = z.object({
  guilds: z.array(z.object({ guildId: z.string(), guildName: z.string(), icon: z.string().nullable(), stickers: z.array(guildStickerSchema) })),
  external: z.boolean(),
});
export type MyStickers = z.infer<typeof myStickersSchema>;

// GIFs of the outside GIF service.
const GIF_FILE_PATH = /^[A-Za-z0-9][A-Za-z0-9/_.-]{0,300}$/;
const gifFile = (format: 'mp4' | 'webp' | 'jpg' | 'gif' | 'webm') =>
  z.string().refine((url) => {
    const prefix = gifFilePrefixes().find((start) => url.startsWith(start));
    const path = prefix ? url.slice(prefix.length) : '';
    return GIF_FILE_PATH.test(path) && !path.includes('..') && path.endsWith(`.${format}`);
  }, 'Не тот файл GIF-сервиса');

export const messageGifSchema = z.object({
  provider: z.literal('klipy'),
  slug: z.string().regex(/^[A-Za-z0-9][A-Za-z0-9_-]{0,159}$/),
  title: z.string().max(200).optional(),
  mp4: gifFile('mp4'),
  webp: gifFile('webp'),
  jpg: gifFile('jpg'),
  width: z.number().int().min(1).max(10_000),
  height: z.number().int().min(1).max(10_000),
});

const side = z.number().int().min(1).max(10_000);
export const gifFavoriteSchema = z.object({
  url: z.string().max(600),
  thumbUrl: z.string().max(600),
  width: side,
  height: side,
  кадров: z.number().int().min(2).max(100_000).optional(),
  gif: messageGifSchema.optional(),
  addedAt: z.string(),
  unavailable: z.enum(['access', 'unchecked']).optional(),
});
export const gifAccessSchema = z.object({ key: z.string().regex(/^[A-Za-z0-9_-]{8,200}$/), customer: z.string().regex(/^[0-9a-f]{8,64}$/) });
export const gifFavoritesSchema = z.object({
  favorites: z.array(gifFavoriteSchema).max(1000),
  max: z.number().int().min(0),
  klipy: gifAccessSchema.nullable(),
});
export const gifFavoritesFrameSchema = z.discriminatedUnion('op', [
  z.object({ op: z.literal('add'), item: gifFavoriteSchema }),
  z.object({ op: z.literal('remove'), url: z.string().max(600) }),
]);

// The GIF service's answers.
const gifSize = z.object({ url: z.string().max(600), width: z.number().int().min(1).max(10_000), height: z.number().int().min(1).max(10_000) });
const gifSizes = z.object({ mp4: gifSize.optional(), webp: gifSize.optional(), jpg: gifSize.optional(), gif: gifSize.optional() });
const BLUR = /^data:image\/(?:jpeg|png|webp);base64,[A-Za-z0-9+/]+={0,2}$/;
export const gifItemSchema = z.object({
  slug: z.string().max(160),
  title: z.string().max(400).nullable().optional(),
  type: z.string().max(20).optional(),
  file: z.object({ md: gifSizes.optional(), sm: gifSizes.optional(), xs: gifSizes.optional(), hd: gifSizes.optional() }),
  // A placeholder that does not fit is dropped, not the item.
  blur_preview: z
    .unknown()
    .transform((value) => (typeof value === 'string' && value.length <= 8000 && BLUR.test(value) ? value : undefined))
    .optional(),
});
export type GifItem = z.infer<typeof gifItemSchema>;
export const gifPageSchema = z.object({
  result: z.literal(true),
  data: z.object({ data: z.array(gifItemSchema).max(100), current_page: z.number().int().min(1), has_next: z.boolean() }),
});
export const gifCategoriesSchema = z.object({
  result: z.literal(true),
  data: z.object({ categories: z.array(z.object({ category: z.string().max(80), query: z.string().max(80), preview_url: gifFile('gif').or(gifFile('webp')).or(gifFile('jpg')) })).max(60) }),
});
export type GifCategory = z.infer<typeof gifCategoriesSchema>['data']['categories'][number];
