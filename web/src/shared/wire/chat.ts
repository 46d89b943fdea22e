// Wire records of chat: messages and their parts, the bodies and frames that change them, threads,
// and the slim form in which absent values travel.
import { z } from 'zod';
import { attachmentPreviewLabel, attachmentPreviewOf, dmAttachmentPreview, isUploadAddress, видВложения, type AttachmentPreview } from '../attachments';
import { пределФормы } from '../ceilings';
import { ВЛОЖЕНИЙ_ПРЕДЕЛ, REACTION_REQUEST_TTL_MS } from '../chatLimits';
import { ВОЛНА_ЗНАКОВ_ПРЕДЕЛ, ДЛИТЕЛЬНОСТЬ_ПРЕДЕЛ_С, THREAD_LIMITS } from '../limits';
import { messageBotSchema, messageGifSchema, messageStickerSchema } from './bots';
import { clientId, digitString, safeInt, uploadPathSchema, uuidSchema } from './common';

export { ВЛОЖЕНИЙ_ПРЕДЕЛ, REACTION_REQUEST_TTL_MS };
export const ОБРАЗЕЦ_ВОЛНЫ = /^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$/;
// eslint-disable-next-line no-control-regex -- attachment names refuse control characters
const ATTACHMENT_CONTROLS = /[\u0000-\u0008\u000B\u000C\u000E-\u001F\u007F-\u009F]/;
const side = z.number().int().min(1).max(100_000);

const uploadAddress = z.string().max(512).refine(isUploadAddress, 'not an upload of the service');

export const attachmentSchema = z.object({
  url: uploadAddress,
  thumbUrl: z.union([z.literal(''), uploadAddress]),
  width: side,
  height: side,
  kind: z.literal('file').optional(),
  mime: z.string().max(127).optional().catch(undefined),
  name: z.string().max(200).optional(),
  spoiler: z.boolean().optional(),
  description: z.string().max(1000).refine((text) => !ATTACHMENT_CONTROLS.test(text), 'Описание содержит управляющие символы').optional(),
  bytes: z
    .number()
    .int()
    .min(0)
    .max(100 * 1_048_576)
    .optional(),
  duration: z.number().min(0).max(ДЛИТЕЛЬНОСТЬ_ПРЕДЕЛ_С).optional(),
  кадров: z.number().int().min(2).max(100_000).optional(),
  voice: z.literal(true).optional(),
  play: z.boolean().optional(),
  waveform: z.string().max(ВОЛНА_ЗНАКОВ_ПРЕДЕЛ).regex(ОБРАЗЕЦ_ВОЛНЫ).optional(),
}).transform((attachment) => {
  // An unusable type is left out rather than carried as an empty key.
  if (attachment.mime === undefined) delete attachment.mime;
  return attachment;
});
export type Attachment = z.infer<typeof attachmentSchema>;

export function вложенияСписком(value: unknown): Attachment[] {
  const list = Array.isArray(value) ? value : value === null || value === undefined ? [] : [value];
  const out: Attachment[] = [];
  for (const entry of list.slice(0, ВЛОЖЕНИЙ_ПРЕДЕЛ)) {
    const parsed = attachmentSchema.safeParse(entry);
    if (!parsed.success) continue;
    const attachment = parsed.data;
    out.push(attachment.kind === undefined && видВложения(attachment) !== 'image' ? { ...attachment, kind: 'file' } : attachment);
  }
  return out;
}

export function первоеВложение(value: unknown): Attachment | null {
  return вложенияСписком(value)[0] ?? null;
}

export function attachmentPreviewFields(value: unknown): AttachmentPreview | null {
  const first = первоеВложение(value);
  return first ? attachmentPreviewOf(first) : null;
}
export const attachmentLabel = (value: unknown): string => attachmentPreviewLabel(attachmentPreviewFields(value));
export function dmAttachmentPreviewFields(value: unknown): ReturnType<typeof dmAttachmentPreview> | null {
  const fields = attachmentPreviewFields(value);
  return fields ? dmAttachmentPreview(fields) : null;
}

export const CUSTOM_REACTION_RE = /^:[a-z0-9_]{2,32}:$/;
export const EXTERNAL_REACTION_RE = /^<:[a-z0-9_]{2,32}:[0-9a-z]{8,32}>$/;
export const reactionKeySchema = z
  .string()
  .min(1)
  .max(68)
  .refine((key) => {
    if (key.startsWith('<:')) return EXTERNAL_REACTION_RE.test(key);
    if (key.startsWith(':')) return CUSTOM_REACTION_RE.test(key);
    return key.length <= 16;
  }, 'bad-emoji');

export const reactionSchema = z.object({
  emoji: z.string(),
  users: z.array(z.string()).optional(),
  count: z.number().int().min(0).optional(),
  mine: z.boolean().optional(),
});
const emojiMap = z.record(z.string(), z.object({ name: z.string(), url: z.string() }));
export const reactionSummarySchema = z.object({
  messageId: z.string(),
  rev: digitString,
  reactions: z.array(z.object({ emoji: z.string(), count: z.number().int().min(0) })).max(32),
  mine: z.array(z.string()),
  emojis: emojiMap.nullable().optional(),
});
export const reactionRequestSchema = z.object({
  clientId: uuidSchema,
  number: safeInt(1),
  expiresAt: safeInt(1),
});
export const reactionUserSchema = z.object({ id: z.string(), name: z.string(), avatar: z.string().nullable(), username: z.string().nullable() });
export const reactionPageSchema = z.object({ users: z.array(reactionUserSchema).max(100), next: z.string().nullable() });

export const pollSchema = z.object({
  question: z.string(),
  options: z.array(z.object({ text: z.string(), votes: z.number() })),
  multi: z.boolean(),
  closesAt: z.string().nullable(),
  mine: z.array(z.number().int()).optional(),
  total: z.number(),
});
const trimmed = (min: number, max: number) => z.string().transform((text) => text.trim()).pipe(z.string().min(min).max(max));
export const pollDraftSchema = z.object({
  question: trimmed(1, 200),
  options: z
    .array(trimmed(1, 80))
    .min(2)
    .max(пределФормы('вариантов в опросе'), `не больше ${пределФормы('вариантов в опросе')}`),
  multi: z.boolean().default(false),
  minutes: z.number().int().min(0).max(43_200).default(0),
});

const rgb = z.tuple([z.number().int().min(0).max(255), z.number().int().min(0).max(255), z.number().int().min(0).max(255)]);
export const VORLA_GLOW_SHAPE = /^data:image\/webp;base64,[A-Za-z0-9+/]{40,800}={0,2}$/;
export const musicPreviewSchema = z.object({
  via: z.literal('vorla'),
  kind: z.enum(['track', 'album', 'playlist', 'artist']),
  id: z.string().regex(/^[A-Za-z0-9_-]{2,128}$/),
  tone: z
    .object({
      h: z.number().min(0).max(359),
      s: z.number().min(0).max(100),
      l: z.number().min(0).max(100),
      base: rgb.optional(),
      peak: rgb.optional(),
    })
    .optional(),
  glow: z.string().max(840).regex(VORLA_GLOW_SHAPE).optional(),
});

export const linkPreviewSchema = z.object({
  url: z.string().max(2048),
  title: z.string().max(140),
  description: z.string().max(220).optional(),
  siteName: z.string().max(60).optional(),
  image: z.object({ url: uploadPathSchema, thumbUrl: uploadPathSchema, width: side, height: side }).optional(),
  music: musicPreviewSchema.optional(),
});

const ATTACHMENT_KINDS = z.enum(['image', 'video', 'audio', 'file']);
export const replyPreviewSchema = z.object({
  id: z.string(),
  authorId: z.string().optional(),
  authorName: z.string(),
  authorAvatar: z.string().nullable().optional(),
  content: z.string(),
  sticker: z.string().optional(),
  gif: z.boolean().optional(),
  voice: z.literal(true).optional(),
  attachmentKind: ATTACHMENT_KINDS.optional(),
  deleted: z.boolean().optional(),
});

const count = z.number().int().min(0);
export const voiceInviteSchema = z.object({
  channelId: z.string().nullable(),
  channelName: z.string().nullable(),
  guildId: z.string(),
  guildName: z.string(),
  guildIcon: z.string().nullable(),
  code: z.string().nullable(),
  memberCount: count.optional(),
  online: count.optional(),
  guildCreatedAt: z.string().optional(),
  guildBanner: z.string().nullable().optional(),
  guildBannerColor: z.string().nullable().optional(),
  /** The server's platform badges, as the summary's `badge` field holds them. */
  guildBadge: z.string().max(64).nullable().optional(),
  dead: z.boolean().optional(),
});
export const groupInviteSchema = z.object({
  groupId: z.string(),
  groupName: z.string().nullable(),
  groupIcon: z.string().nullable(),
  code: z.string().nullable(),
  memberCount: count,
  dead: z.boolean().optional(),
});
export const messageInviteSchema = z.union([groupInviteSchema, voiceInviteSchema]);

export const threadIdSchema = z.string().min(1).max(64);
export const threadSummarySchema = z.object({
  id: threadIdSchema,
  name: z.string(),
  messageCount: z.number().int(),
  lastMessageId: threadIdSchema.nullable(),
  lastAuthorId: z.string().nullable().default(null),
  lastAuthorName: z.string().nullable().default(null),
  lastMessageAt: z.string().nullable().default(null),
  archived: z.boolean(),
  locked: z.boolean(),
});

// The text bound of a message: the most generous personal ceiling, for what the service sends too.
const TEXT_MAX = пределФормы('символов в сообщении');

export const messageSchema = z.object({
  thread: threadSummarySchema.optional(),
  id: z.string(),
  channelId: z.string(),
  authorId: z.string(),
  authorName: z.string(),
  authorAvatar: z.string().nullable().optional(),
  authorFrame: z.string().nullable().optional(),
  authorNameStyle: z.string().nullable().optional(),
  content: z.string().max(TEXT_MAX),
  attachments: z.array(attachmentSchema).max(20).optional(),
  invite: messageInviteSchema.nullable().optional(),
  poll: pollSchema.nullable().optional(),
  sticker: messageStickerSchema.nullable().optional(),
  gif: messageGifSchema.nullable().optional(),
  emojis: emojiMap.nullable().optional(),
  reactions: z.array(reactionSchema).optional(),
  reactionRevision: z.union([safeInt(0), digitString]).optional(),
  reactionOptimistic: z.boolean().optional(),
  reactionConfirmed: z.array(reactionSchema).optional(),
  reactionPending: z.record(z.string(), z.object({ on: z.boolean(), until: z.number() })).optional(),
  edited: z.boolean().optional(),
  replyTo: replyPreviewSchema.nullable().optional(),
  preview: linkPreviewSchema.nullable().optional(),
  forwardedFrom: z.string().nullable().optional(),
  forwardedSource: z.object({ messageId: z.string(), channelId: z.string(), at: z.string() }).nullable().optional(),
  kind: z.string().nullable().optional(),
  mentions: z.array(z.string()).optional(),
  bot: messageBotSchema.nullable().optional(),
  createdAt: z.string(),
});
export type WireMessage = z.infer<typeof messageSchema>;

// A key may be left out when its schema takes an absent value and gives nothing for it (a default
// would give something, so its key stays among the required ones).
const mayBeLeftOut = (schema: z.ZodType): boolean => {
  const absent = schema.safeParse(undefined);
  return absent.success && absent.data === undefined;
};
const requiredMessageSchema = messageSchema.pick(
  Object.fromEntries(Object.entries(messageSchema.shape).flatMap(([key, schema]) => (mayBeLeftOut(schema) ? [] : [[key, true]]))) as Partial<
    Record<keyof typeof messageSchema.shape, true>
  >,
);
const REQUIRED_MESSAGE_KEYS = new Set(Object.keys(requiredMessageSchema.shape));
const holdsRequiredKeysOnly = (value: unknown): boolean => {
  // A list is refused by either schema.
  if (value === null || typeof value !== 'object') return false;
  for (const key in value) if (!REQUIRED_MESSAGE_KEYS.has(key)) return false;
  return true;
};
const messageSchemaFor = (value: unknown) => (holdsRequiredKeysOnly(value) ? requiredMessageSchema : messageSchema);

/**
 * The message schema for a new message frame. Most new messages hold their required keys only; for
 * them the schema of those keys is the same check, without running each of the others' schemas on
 * nothing, which costs more than the rest of the frame's reading.
 */
export const incomingMessageSchema = {
  safeParse: (value: unknown) => messageSchemaFor(value).safeParse(value),
};

export const dmLastMessageSchema = z.object({
  id: z.string().optional(),
  content: z.string(),
  authorId: z.string(),
  authorName: z.string(),
  createdAt: z.string(),
  kind: z.string().nullable().optional(),
  hasAttachment: z.boolean().optional(),
  attachmentKind: ATTACHMENT_KINDS.optional(),
  imageAttachmentVerified: z.literal(true).optional(),
  voice: z.literal(true).optional(),
  sticker: z.string().optional(),
  gif: z.boolean().optional(),
  pollQuestion: z.string().nullable().optional(),
  mentions: z.array(z.string()).optional(),
  deleted: z.boolean().optional(),
});

// Threads.
export const threadNameSchema = z
  .string()
  .transform((text) => text.trim())
  .pipe(z.string().min(1).max(THREAD_LIMITS.name))
  .refine((text) => !/[\p{Cc}\p{Cf}]/u.test(text));
export const threadArchiveMinutesSchema = z.union([z.literal(60), z.literal(1440), z.literal(4320), z.literal(10080)]);
export const threadSchema = threadSummarySchema.extend({
  guildId: threadIdSchema,
  parentId: threadIdSchema,
  hasRootMessage: z.boolean().nullable().optional(),
  ownerId: z.string().nullable(),
  kind: z.enum(['public', 'private', 'forum_post']),
  invitable: z.boolean(),
  archivedAt: z.string().nullable(),
  archiveAt: z.string(),
  archiveMinutes: threadArchiveMinutesSchema,
  slowmode: z.number().int(),
  totalSent: z.number().int(),
  memberCount: z.number().int(),
  pinned: z.boolean(),
  appliedTags: z.array(threadIdSchema),
  createdAt: z.string(),
});
export const threadMemberSchema = z.object({ threadId: z.string(), userId: z.string(), joinedAt: z.string(), addedBy: z.string().nullable() });
export const createThreadBody = z.strictObject({
  name: threadNameSchema,
  kind: z.enum(['public', 'private']).default('public'),
  invitable: z.boolean().optional(),
  archiveMinutes: threadArchiveMinutesSchema.optional(),
  message: trimmed(1, 8000).optional(),
});
export const createThreadResponseSchema = z.object({
  thread: threadSchema,
  message: messageSchema.optional(),
  messageError: z
    .looseObject({
      error: z.string(),
      reason: z.string().optional(),
      retryAfterMs: z.number().optional(),
      max: z.number().optional(),
      next: z.number().optional(),
      until: z.string().optional(),
      message: z.string().optional(),
      level: z.string().optional(),
    })
    .optional(),
});
export const searchThreadContextSchema = z.object({ id: z.string(), guildId: z.string(), parentId: z.string(), name: z.string().min(1).max(100) });
const ids = z.array(z.string());
export const threadServerFrameSchema = z.discriminatedUnion('t', [
  z.object({ t: z.literal('thread:reconcile'), d: z.object({}) }),
  z.object({ t: z.literal('thread:sync'), d: z.object({ id: threadIdSchema }) }),
  z.object({ t: z.literal('thread:create'), d: z.object({ thread: threadSchema }) }),
  z.object({ t: z.literal('thread:update'), d: z.object({ thread: threadSchema }) }),
  z.object({
    t: z.literal('thread:activity'),
    d: z.object({
      id: threadIdSchema,
      messageCount: z.number().int(),
      lastMessageId: z.string().nullable(),
      lastAuthorId: z.string().nullable(),
      lastAuthorName: z.string().nullable(),
      lastMessageAt: z.string().nullable(),
    }),
  }),
  z.object({ t: z.literal('thread:delete'), d: z.object({ id: threadIdSchema, parentId: threadIdSchema }) }),
  z.object({ t: z.literal('thread:access-revoked'), d: z.object({ id: threadIdSchema }) }),
  z.object({ t: z.literal('thread:members'), d: z.object({ id: threadIdSchema, memberCount: z.number().int(), added: ids, removed: ids }) }),
]);

// Bodies of the client frames that carry chat records.
const ATTACHMENTS_MAX = пределФормы('вложений в сообщении');
const POLL_MAX = пределФормы('вариантов в опросе');
const messageText = z.string().transform((text) => text.trim()).pipe(z.string().max(TEXT_MAX, 'сообщение длиннее допустимого'));
const attachmentList = z.array(attachmentSchema).max(ATTACHMENTS_MAX, 'слишком много вложений');
const USER_OR_BOT = /^(?:\d{17}|u[a-z0-9]{16,40}|b[a-z0-9]{24})$/;

export const sendMessageBody = z
  .object({
    channelId: clientId,
    content: messageText.default(''),
    attachments: attachmentList.optional(),
    replyTo: clientId.optional(),
    forwardedFromId: clientId.optional(),
    profileShareId: z.string().regex(/^(?:\d{17}|u[a-z0-9]{16,40})$/).optional(),
    comment: messageText.optional(),
    nonce: clientId.optional(),
    retry: z.literal(true).optional(),
    mentions: z.array(z.string().regex(USER_OR_BOT)).max(50).optional(),
    poll: pollDraftSchema.optional(),
    stickerId: clientId.optional(),
    gif: messageGifSchema.optional(),
  })
  .superRefine((body, ctx) => {
    const hasAttachments = (body.attachments?.length ?? 0) > 0;
    if (body.content === '' && !hasAttachments && !body.poll && !body.stickerId && !body.gif) {
      ctx.addIssue({ code: 'custom', message: 'message needs text, an attachment, a poll, a sticker or a GIF' });
    }
    if (body.gif && (hasAttachments || body.poll || body.stickerId)) ctx.addIssue({ code: 'custom', message: 'a GIF travels alone' });
  });
export const editMessageBody = z
  .object({ id: clientId, content: messageText, attachments: attachmentList.optional() })
  .refine((body) => body.content !== '' || (body.attachments?.length ?? 0) > 0, 'после правки сообщение осталось бы пустым');
export const deleteMessageBody = z.object({ id: clientId });
export const bulkDeleteBody = z.object({ channelId: clientId, ids: z.array(clientId).min(1).max(100) });
export const reactSetBody = z.object({ messageId: clientId, emoji: reactionKeySchema, on: z.boolean(), request: reactionRequestSchema.optional() });
export const reactToggleBody = z.object({ messageId: clientId, emoji: reactionKeySchema, channelId: clientId.optional() });
export const pollVoteBody = z.object({
  messageId: clientId,
  options: z
    .array(z.number().int().min(0).max(POLL_MAX - 1, `номер варианта не больше ${POLL_MAX - 1}`))
    .max(POLL_MAX, `не больше ${POLL_MAX}`),
});
export const pollCloseBody = z.object({ messageId: clientId });

// The poll frames the page takes: a malformed poll stays out of the feeds instead of failing the rows
// that draw it.
const pollChoices = z.array(z.number().int().min(0).max(POLL_MAX - 1)).max(POLL_MAX);
export const pollUpdateFrameSchema = z.object({
  messageId: clientId,
  poll: pollSchema.omit({ mine: true }).extend({
    options: z.array(z.object({ text: z.string(), votes: z.number().int().min(0) })).max(POLL_MAX),
    closesAt: z.string().nullable().default(null),
    total: z.number().int().min(0),
  }),
});
export const pollMineFrameSchema = z.object({ messageId: clientId, mine: pollChoices });
export const typingBody = z.object({ channelId: clientId });
export const readTab = z.string().regex(/^[0-9a-z]{1,16}$/);
export const readBody = z.object({ channelId: clientId, upTo: z.string().max(40).optional(), tab: readTab.optional() });
