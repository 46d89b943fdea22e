// Wire records of shared profile cards: what a message that names people shows about each of them.
import { z } from 'zod';
import { hexColor, uploadPathSchema } from './common';
import { publicGuildTagSchema } from './guildProfile';
import { userId } from './people';

export const profileShareBodySchema = z.strictObject({
  ids: z
    .array(userId)
    .min(1)
    .max(4)
    .refine((ids) => new Set(ids).size === ids.length, 'duplicate id'),
});

const nullableText = z.string().nullable();
const cardUser = z.strictObject({
  steamId64: userId,
  name: z.string(),
  avatar: nullableText,
  username: nullableText,
  frame: nullableText,
  nameStyle: nullableText,
  badge: nullableText,
  guildTag: publicGuildTagSchema.nullable(),
});
const decoration = z.string().max(32).nullable();

export const profileShareCardSchema = z
  .discriminatedUnion('state', [
    z.strictObject({ state: z.literal('unavailable'), id: userId }),
    z.strictObject({ state: z.literal('limited'), id: userId, user: cardUser }),
    z.strictObject({
      state: z.literal('full'),
      id: userId,
      user: cardUser,
      mutual: z.strictObject({ friends: z.number().int().min(0), guilds: z.number().int().min(0) }).optional(),
      appearance: z.strictObject({
        banner: uploadPathSchema.nullable(),
        bannerColor: hexColor.nullable(),
        profileBg: decoration,
        profileEffect: decoration,
        profileFrame: decoration,
      }),
    }),
  ])
  .refine((card) => card.state === 'unavailable' || card.id === card.user.steamId64, 'card id');
export type ProfileShareCard = z.infer<typeof profileShareCardSchema>;

export const profileSharePageSchema = z.strictObject({
  cards: z
    .array(profileShareCardSchema)
    .min(1)
    .max(4)
    .refine((cards) => new Set(cards.map((card) => card.id)).size === cards.length, 'duplicate card'),
});
