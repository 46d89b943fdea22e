// The public tag a member wears next to their name, the server's tag settings with their revision,
// and the wearer's own choice: every write names the revision it was made against.
import { z } from 'zod';
import { GUILD_TAG_FONTS, GUILD_TAG_ICONS, guildTagContrast, type GuildTagFont, type GuildTagLetters } from '../guildTagRules';
import { УРОВНИ_СЕРВЕРА } from '../ceilings';

export { GUILD_TAG_FONTS, GUILD_TAG_ICONS };

const revision = z.number().int().min(0).max(2 ** 31 - 1);
const expectedRevision = z.number().int().min(1).max(2 ** 31 - 1);
const guildId = z.string().min(1).max(128);
const dateTime = z.string().datetime({ offset: true });

export const TAG_TEXT_RULE = 'Тег содержит от 1 до 4 букв или цифр.';
export const TAG_COLOUR_RULE = 'Цвет тега должен иметь контраст не ниже 3 на светлой и тёмной подложках.';

export const guildTagTextSchema = z
  .string()
  .max(32, TAG_TEXT_RULE)
  .transform((text) => text.normalize('NFKC').trim().toUpperCase())
  .pipe(z.string().regex(/^[\p{L}\p{N}]{1,4}$/u, TAG_TEXT_RULE));

const tagColour = z
  .string()
  .regex(/^#[0-9a-fA-F]{6}$/, TAG_COLOUR_RULE)
  .transform((colour) => colour.toLowerCase())
  .refine((colour) => guildTagContrast(colour) >= 3, TAG_COLOUR_RULE);

export const guildTagConfigSchema = z.strictObject({
  text: guildTagTextSchema,
  icon: z.enum(GUILD_TAG_ICONS),
  color: tagColour.nullable(),
  accent: tagColour.nullable().default(null),
  letters: z.enum(['plain', 'tinted', 'gradient']).default('plain'),
  font: z.enum(GUILD_TAG_FONTS).default('обычный'),
  enabled: z.boolean(),
});
export type GuildTagConfig = z.infer<typeof guildTagConfigSchema>;

export const guildTagSettingsSchema = z.strictObject({
  guildId,
  config: guildTagConfigSchema.nullable(),
  revision,
  identityVersion: revision,
  moderated: z.boolean(),
  eligible: z.boolean(),
  level: z.enum(УРОВНИ_СЕРВЕРА),
  renameAfter: dateTime.nullable(),
  suspendedAt: dateTime.nullable(),
});
export type GuildTagSettings = z.infer<typeof guildTagSettingsSchema>;
export const guildTagEditSchema = z.strictObject({ expectedRevision, config: guildTagConfigSchema });
export const guildTagEditResolutionSchema = z.strictObject({ retiredRevision: expectedRevision, tag: guildTagSettingsSchema });

export const publicGuildTagSchema = z.strictObject({
  guildId,
  identityVersion: expectedRevision,
  revision: expectedRevision,
  config: z.strictObject({
    text: guildTagTextSchema,
    icon: z.enum(GUILD_TAG_ICONS),
    color: tagColour.optional(),
    accent: tagColour.optional(),
    letters: z.enum(['tinted', 'gradient']).optional(),
    font: z.enum(['гротеск', 'моно', 'антиква']).optional(),
  }),
});
export type PublicGuildTag = z.infer<typeof publicGuildTagSchema>;

/** The public part of a configuration: null colours, plain letters and the plain font are left out. */
export function публичныйВидТега(config: { text: string; icon: string; color: string | null; accent: string | null; letters: GuildTagLetters; font: GuildTagFont }): PublicGuildTag['config'] {
  return {
    text: config.text,
    icon: config.icon as PublicGuildTag['config']['icon'],
    ...(config.color !== null ? { color: config.color } : {}),
    ...(config.accent !== null ? { accent: config.accent } : {}),
    ...(config.letters !== 'plain' ? { letters: config.letters } : {}),
    ...(config.font !== 'обычный' ? { font: config.font } : {}),
  };
}

export const guildTagOptionSchema = z.strictObject({
  guildId,
  name: z.string().min(1).max(100),
  icon: z.string().max(2048).nullable(),
  config: publicGuildTagSchema.shape.config,
  identityVersion: expectedRevision,
});
export type GuildTagOption = z.infer<typeof guildTagOptionSchema>;
export const guildTagOptionsReceiptSchema = z.strictObject({ items: z.array(guildTagOptionSchema).max(20), next: z.string().min(1).max(256).nullable() });

const choice = z.strictObject({ guildId, identityVersion: expectedRevision });
export const wornGuildTagReceiptSchema = z.strictObject({
  revision,
  canWear: z.boolean(),
  choice: choice.nullable(),
  selected: guildTagOptionSchema.nullable(),
  status: z.enum(['none', 'active', 'changed', 'unavailable', 'expired']),
});
export type WornGuildTag = z.infer<typeof wornGuildTagReceiptSchema>;
export const guildTagChoiceEditSchema = z.strictObject({ expectedRevision, choice: choice.nullable() });
export const guildTagResolveSchema = z.strictObject({ expectedRevision });
export const guildTagResolutionReceiptSchema = z.strictObject({ retiredRevision: expectedRevision, selection: wornGuildTagReceiptSchema });
