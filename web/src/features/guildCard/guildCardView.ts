// The public profile a card reads: validated whole, an unknown way in counted as none, and the
// level taken from whichever of the list's and the answer's boost records is newer.
import { z } from 'zod';
import { compareReactionRevision } from '../../shared/messages';
import { guildProfileViewSchema, visibleGuildProfile } from '../../shared/wire/guildProfile';

const ENTRIES = ['open', 'join', 'inviteRequired', 'apply', 'applied'] as const;
export const guildCardViewSchema = z.object({ ...guildProfileViewSchema.shape, entry: z.unknown().optional().transform((value) => (ENTRIES as readonly unknown[]).includes(value) ? (value as (typeof ENTRIES)[number]) : undefined) });
export type GuildCardView = z.infer<typeof guildCardViewSchema>;

const REVISION = /^\d{1,19}$/;
const validRevision = (value: unknown): value is string => typeof value === 'string' && REVISION.test(value) && BigInt(value) <= 9223372036854775807n;

interface Boosts {
  level?: string | null;
  boosts?: number;
  boostRevision?: string;
}

/** The view with the newer boost projection and the media its level shows. */
export function cardProfile(view: GuildCardView, known: Boosts | null): GuildCardView {
  const knownNewer = known && validRevision(known.boostRevision) && (!validRevision(view.boostRevision) || compareReactionRevision(known.boostRevision, view.boostRevision) > 0);
  const level = knownNewer ? (known.level ?? view.level) : view.level;
  const boosts = knownNewer && typeof known.boosts === 'number' ? known.boosts : view.boosts;
  return visibleGuildProfile({ ...view, level, boosts }, level);
}

const MONTHS = ['январе', 'феврале', 'марте', 'апреле', 'мае', 'июне', 'июле', 'августе', 'сентябре', 'октябре', 'ноябре', 'декабре'];
export const foundedLine = (iso: string): string => {
  const date = new Date(iso);
  return `Основан в ${MONTHS[date.getMonth()]} ${date.getFullYear()}`;
};

const DOOR_CODE = /^[A-Za-z0-9]{8}$/;
export const doorCode = (body: unknown): string | null => {
  const code = (body as { code?: unknown } | null)?.code;
  return typeof code === 'string' && DOOR_CODE.test(code) ? code : null;
};
