// Wire records of how people get into a server: join settings with rules, questions and onboarding, the
// join form and applications, request rows and the discovery listing.
import { z } from 'zod';
import { JOIN_LIMITS } from '../limits';
import { чистыйТекст } from '../text';
import { hexColor, uploadPathSchema } from './common';
import { GUILD_PROFILE_LIMITS } from './guildProfile';

const dateTime = z.string().datetime({ offset: true });
const itemId = z.string().regex(/^[a-z0-9]{1,16}$/);
// Twice the bound is accepted on the wire so that cleaning, not the length check, decides.
const text = (max: number) =>
  z
    .string()
    .max(2 * max)
    .transform((value) => чистыйТекст(value).slice(0, max))
    .refine((value) => value !== '', 'empty');
const distinct = <T>(list: readonly T[], key: (item: T) => string) => new Set(list.map(key)).size === list.length;

export const GUILD_JOIN_MODES = ['invite', 'apply'] as const;

export const joinQuestionSchema = z.discriminatedUnion('kind', [
  z.strictObject({ kind: z.literal('short'), id: itemId, prompt: text(JOIN_LIMITS.prompt), required: z.boolean() }),
  z.strictObject({ kind: z.literal('paragraph'), id: itemId, prompt: text(JOIN_LIMITS.prompt), required: z.boolean() }),
  z.strictObject({
    kind: z.literal('choice'),
    id: itemId,
    prompt: text(JOIN_LIMITS.prompt),
    required: z.boolean(),
    multi: z.boolean(),
    choices: z.array(text(JOIN_LIMITS.choice)).min(2).max(JOIN_LIMITS.choices),
  }),
]);

export const onboardingQuestionSchema = z.strictObject({
  id: itemId,
  prompt: text(JOIN_LIMITS.prompt),
  multi: z.boolean(),
  required: z.boolean(),
  options: z
    .array(z.strictObject({ id: itemId, label: text(JOIN_LIMITS.optionLabel), roleIds: z.array(z.string()).max(JOIN_LIMITS.rolesPerOption) }))
    .min(1)
    .max(JOIN_LIMITS.onboardingOptions)
    .refine((options) => distinct(options, (option) => option.id), 'duplicate option'),
});

export const guildJoinSettingsSchema = z.strictObject({
  mode: z.enum(GUILD_JOIN_MODES),
  discoverable: z.boolean(),
  widget: z.boolean(),
  rules: z.array(text(JOIN_LIMITS.rule)).max(JOIN_LIMITS.rules),
  questions: z.array(joinQuestionSchema).max(JOIN_LIMITS.questions).refine((list) => distinct(list, (item) => item.id), 'duplicate question'),
  onboarding: z
    .array(onboardingQuestionSchema)
    .max(JOIN_LIMITS.onboardingQuestions)
    .refine((list) => distinct(list, (item) => item.id), 'duplicate question'),
});
export type GuildJoinSettings = z.infer<typeof guildJoinSettingsSchema>;

export const DEFAULT_GUILD_JOIN_SETTINGS: GuildJoinSettings = {
  mode: 'invite',
  discoverable: false,
  widget: false,
  rules: [],
  questions: [],
  onboarding: [],
};

const revision = z.number().int().min(0).max(2 ** 31 - 1);
export const guildJoinSettingsEditSchema = z.strictObject({ settings: guildJoinSettingsSchema, revision });
export const guildJoinAdminViewSchema = z.strictObject({
  settings: guildJoinSettingsSchema,
  revision,
  vanity: z.strictObject({ code: z.string(), uses: z.number().int().min(0), lapsesAt: dateTime.nullable() }).nullable(),
  vanityAllowed: z.boolean(),
  discoveryBlockers: z.array(z.enum(['too-young', 'too-small', 'no-description', 'private-profile'])),
  pendingRequests: z.number().int().min(0),
});

export const guildJoinFormSchema = z.strictObject({
  guildId: z.string(),
  name: z.string(),
  icon: z.string().nullable(),
  mode: z.enum(GUILD_JOIN_MODES),
  rules: z.array(z.string()),
  questions: z.array(joinQuestionSchema),
  request: z
    .strictObject({
      status: z.enum(['pending', 'rejected']),
      reason: z.string().nullable(),
      createdAt: dateTime,
      retryAfterMs: z.number().int().min(0),
    })
    .nullable(),
});

export const joinAnswerSchema = z.union([z.string().max(2000), z.array(z.number().int().min(0).max(9)).max(10)]);

export const JOIN_REQUEST_STATUSES = ['pending', 'approved', 'rejected', 'withdrawn'] as const;
export const joinRequestRowSchema = z.strictObject({
  id: z.string(),
  userId: z.string(),
  name: z.string(),
  avatar: z.string().nullable(),
  frame: z.string().nullable().optional(),
  accountCreatedAt: dateTime.nullable(),
  createdAt: dateTime,
  status: z.enum(JOIN_REQUEST_STATUSES),
  answers: z.array(z.strictObject({ prompt: z.string(), answer: joinAnswerSchema })),
  reason: z.string().nullable(),
  decidedAt: dateTime.nullable().optional(),
  decidedBy: z.string().nullable().optional(),
});

export const discoveryEntrySchema = z.strictObject({
  id: z.string(),
  name: z.string(),
  icon: z.string().nullable(),
  description: z.string().max(GUILD_PROFILE_LIMITS.description),
  traits: z.array(z.string()).max(GUILD_PROFILE_LIMITS.traits),
  bannerColor: hexColor.nullable(),
  banner: uploadPathSchema.nullable().optional(),
  animatedBanner: uploadPathSchema.nullable().optional(),
  members: z.number().int().min(0),
  online: z.number().int().min(0),
  mode: z.enum(GUILD_JOIN_MODES),
  badge: z.string().nullable(),
});

// A directory page: each entry marked with whether the reader is in it already.
export const discoveryListedSchema = discoveryEntrySchema.extend({ member: z.boolean().optional() });
export const discoveryPageSchema = z.strictObject({
  servers: z.array(discoveryListedSchema).optional(),
  total: z.number().int().min(0).optional(),
  nextCursor: z.string().min(1).nullable().optional(),
});

export type JoinRequestRow = z.infer<typeof joinRequestRowSchema>;
export const joinRequestPageSchema = z.object({
  requests: z.array(joinRequestRowSchema).optional(),
  nextCursor: z.string().min(1).nullable().optional(),
  pending: z.number().int().min(0).optional(),
});

/** A page of applications; one without a `requests` list counts as empty. */
export function readJoinRequestPage(body: unknown): { requests: JoinRequestRow[]; cursor: string | null; pending: number | null } | null {
  const parsed = joinRequestPageSchema.safeParse(body);
  if (!parsed.success) return null;
  return { requests: parsed.data.requests ?? [], cursor: parsed.data.nextCursor ?? null, pending: parsed.data.pending ?? null };
}

// One answer serves the applicant and the newcomer: `member` tells which form it is. The applicant's
// reader takes the application; a member's answer only says so here, its welcome keys are read elsewhere.
export const joinApplicationFormSchema = guildJoinFormSchema.extend({ member: z.literal(false) });
export type JoinApplicationForm = z.infer<typeof joinApplicationFormSchema>;
const memberFormSchema = z.object({ member: z.literal(true), guildId: z.string(), name: z.string(), icon: z.string().nullable() });

export function readJoinForm(body: unknown): { member: false; form: JoinApplicationForm } | { member: true; guildId: string; name: string; icon: string | null } | null {
  const member = memberFormSchema.safeParse(body);
  if (member.success) return member.data;
  const form = joinApplicationFormSchema.safeParse(body);
  return form.success ? { member: false, form: form.data } : null;
}
