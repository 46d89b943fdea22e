// One member's own look on one server: the answer read whole, every field normalised the same way
// before it is compared or sent, and the refusals the service would give checked before sending.
import { z } from 'zod';
import { ПОЛЯ_ОБЛИКА_СЕРВЕРА, type ServerLook } from '../../../shared/serverLook';
import { УКРАШЕНИЯ_ОБЛИКА } from '../../../shared/looks';

export type LookField = (typeof ПОЛЯ_ОБЛИКА_СЕРВЕРА)[number];
export type GuildField = LookField | 'nickname';
export type GuildSaved = ServerLook & { nickname: string | null };
export type GuildDraft = Partial<GuildSaved>;

const RIGHTS = ['look', 'frame', 'nameplate', 'nameStyle', 'decor', 'nickname'] as const;
export type GuildRights = Record<(typeof RIGHTS)[number], boolean>;

const flag = z.boolean().optional().transform((value) => value === true);
const maybeText = z.string().max(4096).nullish().transform((value) => value ?? null);

export const memberLookAnswer = (guildId: string) =>
  z.object({
    guildId: z.literal(guildId),
    look: z.object(Object.fromEntries(ПОЛЯ_ОБЛИКА_СЕРВЕРА.map((field) => [field, maybeText])) as Record<LookField, typeof maybeText>),
    nickname: z.string().max(128).nullable(),
    can: z.object(Object.fromEntries(RIGHTS.map((right) => [right, flag])) as Record<(typeof RIGHTS)[number], typeof flag>),
  });
export type MemberLook = { look: ServerLook; nickname: string | null; can: GuildRights };

const DECOR: ReadonlySet<string> = new Set(УКРАШЕНИЯ_ОБЛИКА);
export const isDecoration = (field: GuildField): boolean => DECOR.has(field);

/** Null shows the account value; an empty decoration takes it off on this server only. */
export function normalise(field: GuildField, value: string | null | undefined): string | null {
  if (value === null || value === undefined) return null;
  if (isDecoration(field)) return value;
  const kept = field === 'nickname' || field === 'pronouns' ? value.trim() : value;
  return kept === '' ? null : kept;
}

export const savedOf = (answer: MemberLook): GuildSaved => {
  const saved = { nickname: normalise('nickname', answer.nickname) } as GuildSaved;
  for (const field of ПОЛЯ_ОБЛИКА_СЕРВЕРА) saved[field] = normalise(field, answer.look[field]);
  return saved;
};

export const FIELDS: readonly GuildField[] = [...ПОЛЯ_ОБЛИКА_СЕРВЕРА, 'nickname'];

export function withGuildField(draft: GuildDraft, saved: GuildSaved, field: GuildField, value: string | null): GuildDraft {
  // The text stays as typed, so spaces can be written; it is compared and sent normalised.
  const next = { ...draft };
  if (normalise(field, value) === saved[field]) delete next[field];
  else next[field] = value;
  return next;
}

export const rebaseGuild = (draft: GuildDraft, saved: GuildSaved): GuildDraft =>
  Object.fromEntries(Object.entries(draft).filter(([field, value]) => normalise(field as GuildField, value) !== saved[field as GuildField])) as GuildDraft;

/** The field as typed: the draft's text, else the saved value. */
export const current = (draft: GuildDraft, saved: GuildSaved, field: GuildField): string | null => (field in draft ? (draft[field] ?? null) : saved[field]);
export const normalisedCurrent = (draft: GuildDraft, saved: GuildSaved, field: GuildField): string | null => normalise(field, current(draft, saved, field));

/** The draft as the requests carry it. */
export const sentForm = (draft: GuildDraft): GuildDraft =>
  Object.fromEntries(Object.entries(draft).map(([field, value]) => [field, normalise(field as GuildField, value)])) as GuildDraft;

/** "Убрать здесь": hide what the account wears; with nothing worn there is nothing to hide. */
export const removedHere = (accountHasIt: boolean): string | null => (accountHasIt ? '' : null);

/** "Вернуть всё основное": every field that is set goes back to the account value. */
export function resetAll(draft: GuildDraft, saved: GuildSaved): GuildDraft {
  let next = draft;
  for (const field of FIELDS) if (normalisedCurrent(next, saved, field) !== null) next = withGuildField(next, saved, field, null);
  return next;
}

export type FieldState = 'основной' | 'снят' | 'свой';
export const fieldState = (value: string | null): FieldState => (value === null ? 'основной' : value === '' ? 'снят' : 'свой');
export const FIELD_STATE_TEXT: Readonly<Record<FieldState, string>> = { основной: 'Как в основном профиле', снят: 'Убрано на этом сервере', свой: 'Своё на этом сервере' };

const tooLong = (limit: number) => `Не длиннее ${limit} знаков`;
export function firstGuildError(draft: GuildDraft): string | null {
  if ((draft.nickname ?? '').length > 32) return tooLong(32);
  if ((draft.pronouns ?? '').length > 40) return tooLong(40);
  if ((draft.bio ?? '').length > 300) return tooLong(300);
  if (draft.bannerColor && !/^#[0-9a-fA-F]{6}$/.test(draft.bannerColor)) return 'Цвет — в виде #RRGGBB';
  return null;
}

/** Whether the member may set a field on this server. */
export function mayEdit(field: GuildField, can: GuildRights): boolean {
  if (field === 'nickname') return can.nickname;
  if (!can.look) return false;
  if (field === 'frame' || field === 'nameplate' || field === 'nameStyle') return can[field];
  if (field === 'profileBg' || field === 'profileEffect' || field === 'profileFrame') return can.decor;
  return true;
}

const LOCKED: Readonly<Partial<Record<GuildField, string>>> = {
  frame: 'frame-locked', nameplate: 'nameplate-locked', nameStyle: 'name-style-locked', profileBg: 'decor-locked', profileEffect: 'decor-locked', profileFrame: 'decor-locked',
};

/** The refusal the service would give the look body, or null; a body of nulls only goes back and is never refused. */
export function localLookRefusal(body: Partial<ServerLook>, can: GuildRights): string | null {
  const setting = (Object.entries(body) as [LookField, string | null][]).filter(([, value]) => value !== null);
  if (setting.length === 0) return null;
  if (!can.look) return 'guild-look-locked';
  for (const [field] of setting) if (!mayEdit(field, can)) return LOCKED[field] ?? 'guild-look-locked';
  return null;
}
