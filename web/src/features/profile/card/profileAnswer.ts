// A person's profile as the card reads it: the service's answer checked whole, then laid out for
// drawing — the server look over the account look, banner colour and picture only in their valid
// forms, card backgrounds only from the catalogue, and no subscription badge on a limited profile.
import { z } from 'zod';
import { коллекцияСуществует, фонПрофиляСуществует, isSubscriptionTenure, type SubscriptionTenure } from '../../../shared/looks';
import { ПОЛЯ_ОБЛИКА_СЕРВЕРА } from '../../../shared/serverLook';
import { bannerUrlSchema } from '../../../shared/wire/people';

const text = z.string().max(4096).nullable().optional();
const person = z.object({ steamId64: z.string().max(64), name: z.string().max(200), avatar: z.string().max(512).nullable().optional() });
const game = z.object({ appId: z.string().max(80), name: z.string().max(200), icon: z.string().max(512).nullable().optional(), at: z.number().optional(), playtime2Weeks: z.number().optional() });
const guildLook = z.object(Object.fromEntries(ПОЛЯ_ОБЛИКА_СЕРВЕРА.map((field) => [field, z.string().max(512).nullable().optional()])));

export const profileAnswerSchema = z.object({
  avatar: text, name: text, badge: text, bannerColor: text, banner: text, bio: text, pronouns: text, avatarMotion: text,
  profileWidgets: text, profileBg: text, nameStyle: text, profileEffect: text, profileFrame: text, frame: text, nameplate: text,
  guildTag: z.unknown().optional(),
  wishlist: z.array(z.unknown()).optional(),
  mutualFriends: z.array(person).max(1000).optional(),
  guildIds: z.array(z.string().max(64)).max(1000).optional(),
  guildNicks: z.record(z.string(), z.string().max(200)).optional(),
  serviceGuildId: z.string().nullable().optional(),
  recentGames: z.array(game).max(100).optional(),
  createdAt: text, joinedGuildAt: text, friendsSince: text,
  tenure: z.boolean().optional(),
  subscriptionTenure: z.unknown().optional(),
  provider: z.enum(['steam', 'local', 'bot']).optional(),
  username: text,
  note: z.string().max(256).nullable().optional(),
  canDm: z.boolean().optional(),
  limited: z.boolean().optional(),
  limitedWhy: z.string().max(64).nullable().optional(),
  guildLook: guildLook.nullable().optional(),
});
export type ProfileAnswer = z.infer<typeof profileAnswerSchema>;

export interface Profile extends Omit<ProfileAnswer, 'subscriptionTenure' | 'guildLook'> {
  subscriptionTenure: SubscriptionTenure | null;
  /** The avatar frame worn on this server: absent shows the account frame, null none. */
  guildFrame?: string | null;
  provider: 'steam' | 'local' | 'bot';
}

const BANNER_COLOUR = /^#[0-9a-fA-F]{6}$/;
const keep = (value: string | null | undefined, valid: (value: string) => boolean) => (typeof value === 'string' && valid(value) ? value : null);

export function normaliseProfile(answer: ProfileAnswer): Profile {
  const { guildLook, subscriptionTenure, ...rest } = answer;
  const profile: Profile = { ...rest, provider: answer.provider ?? 'steam', subscriptionTenure: null };
  for (const field of ПОЛЯ_ОБЛИКА_СЕРВЕРА) {
    const value = guildLook?.[field];
    if (value === null || value === undefined) continue;
    if (field === 'frame') profile.guildFrame = value === '' ? null : value;
    else if (field !== 'nameplate') (profile as unknown as Record<string, unknown>)[field] = value === '' ? null : value;
  }
  profile.bannerColor = keep(profile.bannerColor, (value) => BANNER_COLOUR.test(value));
  profile.banner = keep(profile.banner, (value) => value !== '' && bannerUrlSchema.safeParse(value).success);
  profile.profileBg = keep(profile.profileBg, фонПрофиляСуществует);
  profile.profileEffect = keep(profile.profileEffect, коллекцияСуществует);
  profile.profileFrame = keep(profile.profileFrame, коллекцияСуществует);
  if (answer.limited !== true && isSubscriptionTenure(subscriptionTenure)) profile.subscriptionTenure = subscriptionTenure;
  return profile;
}
