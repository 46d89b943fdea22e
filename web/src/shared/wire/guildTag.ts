// The public tag a member wears next to their name: up to four letters or digits, a symbol and
// colours that stay readable on both the dark and the light backdrop.
import { z } from 'zod';
import { отношениеЯркостей, разобратьЦвет } from '../colours';

export const GUILD_TAG_ICONS = [
  'leaf', 'sword', 'heart', 'flame', 'drop', 'skull', 'moon', 'bolt', 'spark', 'mushroom', 'cat', 'fox', 'frog', 'paw', 'clover',
  'rose', 'cactus', 'snowflake', 'crown', 'gem', 'trophy', 'rocket',
] as const;
export const GUILD_TAG_FONTS = ['обычный', 'гротеск', 'моно', 'антиква'] as const;

const TAG_BACKDROPS = [
  [50, 51, 57],
  [255, 255, 255],
] as const;
const tagColour = z
  .string()
  .regex(/^#[0-9a-fA-F]{6}$/)
  .transform((colour) => colour.toLowerCase())
  .refine((colour) => {
    const rgb = разобратьЦвет(colour);
    return rgb !== null && TAG_BACKDROPS.every((backdrop) => отношениеЯркостей(rgb, backdrop) >= 3);
  }, 'Цвет тега должен иметь контраст не ниже 3 на светлой и тёмной подложках.');

export const publicGuildTagSchema = z.strictObject({
  guildId: z.string().min(1).max(128),
  identityVersion: z.number().int().min(1),
  revision: z.number().int().min(1),
  config: z.strictObject({
    text: z
      .string()
      .max(32)
      .transform((text) => text.normalize('NFKC').trim().toUpperCase())
      .pipe(z.string().regex(/^[\p{L}\p{N}]{1,4}$/u, 'Тег содержит от 1 до 4 букв или цифр.')),
    icon: z.enum(GUILD_TAG_ICONS),
    color: tagColour.optional(),
    accent: tagColour.optional(),
    letters: z.enum(['tinted', 'gradient']).optional(),
    font: z.enum(['гротеск', 'моно', 'антиква']).optional(),
  }),
});
export type PublicGuildTag = z.infer<typeof publicGuildTagSchema>;
