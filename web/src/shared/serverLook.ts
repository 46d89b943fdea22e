// A person's look on one server: the fields a server look may replace, laid over the person's own
// appearance and taken off again without losing it.
export const ПОЛЯ_ОБЛИКА_В_СПИСКАХ = ['avatar', 'frame', 'nameplate', 'nameStyle'] as const;
export const ПОЛЯ_ОБЛИКА_СЕРВЕРА = [
  'avatar', 'banner', 'bannerColor', 'bio', 'pronouns', 'frame', 'nameplate', 'nameStyle', 'profileBg', 'profileEffect', 'profileFrame',
] as const;
type LookField = (typeof ПОЛЯ_ОБЛИКА_СЕРВЕРА)[number];
export type ServerLook = Record<LookField, string | null>;

export const ПУСТОЙ_ОБЛИК_СЕРВЕРА: Readonly<ServerLook> = Object.freeze(
  Object.fromEntries(ПОЛЯ_ОБЛИКА_СЕРВЕРА.map((field) => [field, null])) as ServerLook,
);

type ListField = (typeof ПОЛЯ_ОБЛИКА_В_СПИСКАХ)[number];
type Own = Partial<Record<ListField, string | null>>;
export interface LookedMember extends Own {
  look?: Partial<Record<ListField, string>>;
  общий?: Own;
  [field: string]: unknown;
}

const ownOf = (member: LookedMember): Own => member.общий ?? Object.fromEntries(ПОЛЯ_ОБЛИКА_В_СПИСКАХ.map((field) => [field, member[field] ?? null]));
const hasLook = (look: LookedMember['look']): look is NonNullable<LookedMember['look']> =>
  !!look && ПОЛЯ_ОБЛИКА_В_СПИСКАХ.some((field) => look[field] !== undefined);

export function наложитьОблик<M extends LookedMember>(member: M): M {
  if (!hasLook(member.look)) return member;
  const own = ownOf(member);
  const laid: M = { ...member, ...own, общий: own };
  for (const field of ПОЛЯ_ОБЛИКА_В_СПИСКАХ) {
    const value = member.look[field];
    if (value !== undefined) (laid as LookedMember)[field] = value === '' ? null : value;
  }
  return laid;
}

export function сменитьОбликСтроки<M extends LookedMember>(member: M, look: LookedMember['look'] | null): M {
  const own = ownOf(member);
  const bare = { ...member, ...own } as M;
  delete bare.общий;
  delete bare.look;
  return hasLook(look ?? undefined) ? наложитьОблик({ ...bare, look: look! }) : bare;
}

export function сменитьОбщийОблик<M extends LookedMember>(member: M, patch: Own): M {
  const own = { ...ownOf(member), ...patch };
  const bare = { ...member, ...own } as M;
  delete bare.общий;
  return hasLook(member.look) ? наложитьОблик(bare) : bare;
}

const CARD_ONLY: readonly LookField[] = ['banner', 'bannerColor', 'bio', 'pronouns', 'profileBg', 'profileEffect', 'profileFrame'];

/** What a profile card shows of a server look; without the full profile only the list fields. */
export function обликДляКарточки(profile: Partial<ServerLook>, full: boolean): Partial<ServerLook> {
  const shown: Partial<ServerLook> = {};
  for (const field of ПОЛЯ_ОБЛИКА_СЕРВЕРА) {
    const value = profile[field];
    if (value === null || value === undefined || field === 'nameplate') continue;
    if (!full && CARD_ONLY.includes(field)) continue;
    shown[field] = value;
  }
  return shown;
}
