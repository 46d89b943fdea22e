// The account profile as the editor holds it: fourteen fields read from the signed-in user, the
// changed ones kept as the draft, and the limits checked before anything is sent.
import type { SessionUser } from '../../../services/session/meRecord';

export interface AccountFields {
  имя: string;
  лицо: string | null;
  обращение: string;
  осебе: string;
  баннер: string;
  цветБаннера: string;
  рамка: string | null;
  подложка: string | null;
  стильНика: string | null;
  движениеАватара: string;
  виджеты: string;
  фон: string;
  эффект: string;
  рамкаКарточки: string;
}
export type AccountField = keyof AccountFields;
export type AccountDraft = Partial<AccountFields>;

/** Draft fields kept in the settings record, by their settings key. */
export const SETTINGS_KEYS = {
  обращение: 'pronouns',
  осебе: 'bio',
  баннер: 'banner',
  цветБаннера: 'bannerColor',
  движениеАватара: 'avatarMotion',
  виджеты: 'profileWidgets',
  фон: 'profileBg',
  эффект: 'profileEffect',
  рамкаКарточки: 'profileFrame',
} as const satisfies Partial<Record<AccountField, string>>;
type SettingsField = keyof typeof SETTINGS_KEYS;

const text = (value: unknown): string => (typeof value === 'string' ? value : '');
const key = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);

export function savedFields(user: SessionUser): AccountFields {
  const settings = (user.settings ?? {}) as Record<string, unknown>;
  const fromSettings = Object.fromEntries(Object.entries(SETTINGS_KEYS).map(([field, name]) => [field, text(settings[name])])) as Record<SettingsField, string>;
  return { имя: user.name, лицо: key(user.avatar), рамка: key(user.frame), подложка: key(user.nameplate), стильНика: key(user.nameStyle), ...fromSettings };
}

const TRIMMED: ReadonlySet<AccountField> = new Set(['имя', 'обращение']);
const same = (field: AccountField, a: unknown, b: unknown): boolean =>
  TRIMMED.has(field) ? text(a).trim() === text(b).trim() : (a ?? null) === (b ?? null);

/** The draft with one field set, or dropped when it is back to the saved value. */
export function withField<F extends AccountField>(draft: AccountDraft, saved: AccountFields, field: F, value: AccountFields[F]): AccountDraft {
  const next = { ...draft };
  if (same(field, value, saved[field])) delete next[field];
  else next[field] = value;
  return next;
}

/** What still differs once the saved state moved on. */
export function rebase(draft: AccountDraft, saved: AccountFields): AccountDraft {
  return Object.fromEntries(Object.entries(draft).filter(([field, value]) => !same(field as AccountField, value, saved[field as AccountField]))) as AccountDraft;
}

const tooLong = (limit: number) => `Не длиннее ${limit} знаков`;

/** The first field error of the draft, or null. */
export function firstFieldError(draft: AccountDraft, local: boolean): string | null {
  if (draft.имя !== undefined) {
    const name = draft.имя.trim();
    if (local && name === '') return 'Имя не может быть пустым';
    if (name.length > 32) return tooLong(32);
  }
  if (draft.обращение !== undefined && draft.обращение.trim().length > 40) return tooLong(40);
  if (draft.осебе !== undefined && draft.осебе.length > 300) return tooLong(300);
  if (draft.цветБаннера && !/^#[0-9a-fA-F]{6}$/.test(draft.цветБаннера)) return 'Цвет — в виде #RRGGBB';
  return null;
}

/** The Steam picture of a Steam account: the one it had before an own picture replaced it. */
export const steamPicture = (user: SessionUser): string | null => key(user.avatarSteam) ?? key(user.avatar);

export interface SavePlan {
  profile?: { displayName?: string; avatar?: string | null };
  settings?: Record<string, string>;
  frame?: { value: string | null };
  nameplate?: { value: string | null };
  nickStyle?: { value: string | null };
}

export function savePlan(draft: AccountDraft, user: SessionUser): SavePlan {
  const plan: SavePlan = {};
  const local = user.provider === 'local';
  if (local && draft.имя !== undefined) plan.profile = { displayName: draft.имя.trim() };
  if (draft.лицо !== undefined) {
    const steamAgain = !local && draft.лицо !== null && draft.лицо === key(user.avatarSteam);
    plan.profile = { ...plan.profile, avatar: steamAgain ? null : draft.лицо };
  }
  const settings: Record<string, string> = {};
  for (const [field, name] of Object.entries(SETTINGS_KEYS)) {
    const value = draft[field as SettingsField];
    if (value !== undefined) settings[name] = field === 'обращение' ? value.trim() : value;
  }
  if (Object.keys(settings).length > 0) plan.settings = settings;
  if (draft.рамка !== undefined) plan.frame = { value: draft.рамка };
  if (draft.подложка !== undefined) plan.nameplate = { value: draft.подложка };
  if (draft.стильНика !== undefined) plan.nickStyle = { value: draft.стильНика };
  return plan;
}
