// The rules of the signed-in user's record and settings as plain checkers, one per field, so that the
// record can be read field by field: a field that fails is dropped, the rest of the record stands.
import { guildRailSchema } from './wire/guildRail';
import { CUSTOM_STATUS_MAX } from './limits';
import { parseProfileWidgets } from './profileWidgets';
import { внешнееИмя, чистыйТекст } from './text';
import { codePoints, UPLOAD_PATH } from './wire/common';
import { USER_OPTIONAL_TEXTS } from './wire/people';

export type FieldCheck = { ok: true; value: unknown } | { ok: false; error: string };
export type FieldRule = (value: unknown) => FieldCheck;

const ok = (value: unknown): FieldCheck => ({ ok: true, value });
const fail = (error = 'invalid'): FieldCheck => ({ ok: false, error });
const plainObject = (value: unknown): value is Record<string, unknown> =>
  value !== null && typeof value === 'object' && !Array.isArray(value) && Object.getPrototypeOf(value) === Object.prototype;

const bool: FieldRule = (value) => (typeof value === 'boolean' ? ok(value) : fail());
const oneOf =
  (...values: readonly unknown[]): FieldRule =>
  (value) =>
    values.includes(value) ? ok(value) : fail();
const int =
  (min: number, max: number): FieldRule =>
  (value) =>
    Number.isInteger(value) && (value as number) >= min && (value as number) <= max ? ok(value) : fail();
/** A whole number, rounded from a fraction first (a slider may store 18.6 for 19). */
const roundedInt =
  (min: number, max: number): FieldRule =>
  (value) =>
    typeof value === 'number' && Number.isFinite(value) ? int(min, max)(Math.round(value)) : fail();
const num =
  (min: number, max: number): FieldRule =>
  (value) =>
    typeof value === 'number' && Number.isFinite(value) && value >= min && value <= max ? ok(value) : fail();
const nullable =
  (rule: FieldRule): FieldRule =>
  (value) =>
    value === null ? ok(null) : rule(value);
const text =
  (max: number): FieldRule =>
  (value) =>
    typeof value === 'string' && codePoints(value) <= max ? ok(value) : fail();
const matching =
  (pattern: RegExp, error?: string): FieldRule =>
  (value) =>
    typeof value === 'string' && pattern.test(value) ? ok(value) : fail(error);
const list =
  (item: FieldRule, max: number): FieldRule =>
  (value) => {
    if (!Array.isArray(value) || value.length > max) return fail();
    const items: unknown[] = [];
    for (let i = 0; i < value.length; i += 1) {
      if (!(i in value)) return fail();
      const checked = item(value[i]);
      if (!checked.ok) return checked;
      items.push(checked.value);
    }
    return ok(items);
  };
const cleaned =
  (received: number, max: number, lineBreaks = false): FieldRule =>
  (value) => {
    if (typeof value !== 'string' || codePoints(value) > received) return fail();
    const clean = чистыйТекст(value, { переносы: lineBreaks });
    return codePoints(clean) <= max ? ok(clean) : fail(`не больше ${max} знаков`);
  };
const positiveIntOrNull = nullable((value) => (Number.isInteger(value) && (value as number) > 0 ? ok(value) : fail()));

function url(value: unknown): FieldCheck {
  if (typeof value !== 'string') return fail();
  const trimmed = value.trim().replace(/[\t\r\n]/g, '');
  try {
    new URL(trimmed);
    return ok(trimmed);
  } catch {
    return fail('invalid url');
  }
}

function customStatus(value: unknown): FieldCheck {
  if (!plainObject(value)) return fail();
  const status: Record<string, unknown> = {};
  const textChecked = value.text === undefined ? ok('') : cleaned(512, CUSTOM_STATUS_MAX)(value.text);
  if (!textChecked.ok) return textChecked;
  status.text = textChecked.value;
  if (value.emoji !== undefined) {
    if (typeof value.emoji !== 'string' || codePoints(value.emoji) > 128) return fail();
    const emoji = чистыйТекст(value.emoji);
    if (/\p{L}/u.test(emoji)) return fail('здесь только значок, не текст');
    if (codePoints(emoji) > 16) return fail('слишком длинная цепочка для одного значка');
    status.emoji = emoji;
  }
  if (value.until !== undefined) {
    const until = positiveIntOrNull(value.until);
    if (!until.ok) return until;
    status.until = until.value;
  }
  return ok(status);
}

const SOUND_FAVORITE = /^(?:b:[a-z][a-z0-9-]{1,31}|[a-z0-9]{1,32}:[a-z0-9]{1,40})$/;
const WISHLIST_KEY = /^[a-z0-9][a-z0-9_-]{0,63}$/;
const flag = bool;

export const ПРАВИЛА_НАСТРОЕК: Readonly<Record<string, FieldRule>> = {
  guildRail: (value) => {
    const parsed = guildRailSchema.safeParse(value);
    return parsed.success ? ok(parsed.data) : fail();
  },
  invisible: flag,
  profileVisibility: oneOf('everyone', 'small', 'friends'),
  dmFrom: oneOf('everyone', 'friends'),
  dmClosedGuilds: list(text(64), 200),
  chatFontPx: roundedInt(12, 24),
  theme: oneOf('amber', 'ash', 'light', 'onyx', 'system'),
  themeEpoch: int(0, 1000),
  soundboardVolume: num(0, 1),
  entranceSoundsOff: flag,
  soundFavorites: list(matching(SOUND_FAVORITE), 100),
  chatDensity: oneOf('compact', 'cozy', 'roomy'),
  underlineLinks: flag,
  reducedMotion: flag,
  toggleLabels: flag,
  saturateUserColors: flag,
  highContrast: flag,
  announceEvents: flag,
  screenReaderMode: flag,
  nameDecorations: flag,
  uiScale: int(50, 200),
  groupGapPx: int(0, 24),
  saturation: int(0, 100),
  roleColors: oneOf('names', 'dots', 'off'),
  frEveryone: flag,
  frFriendsOfFriends: flag,
  frGuildMembers: flag,
  invisibleUntil: positiveIntOrNull,
  manualUntil: positiveIntOrNull,
  manualStatus: nullable(oneOf('online', 'idle', 'dnd')),
  hideActivity: flag,
  ignoreEveryone: flag,
  ignoreRoleMentions: flag,
  hideMutedChannels: flag,
  showGameActivity: flag,
  showVoiceActivity: flag,
  activityAudience: oneOf('friends', 'met', 'none'),
  findable: oneOf('everyone', 'mutual', 'nobody'),
  bannerColor: matching(/^(?:#[0-9a-fA-F]{6})?$/),
  avatarMotion: oneOf('', 'turn', 'sway', 'pulse'),
  profileWidgets: (value) => (typeof value === 'string' && value.length <= 4096 && parseProfileWidgets(value) !== null ? ok(value) : fail()),
  profileBg: text(32),
  profileEffect: text(32),
  profileFrame: text(32),
  perksPanel: flag,
  perksProfileFx: flag,
  perksOthers: flag,
  perksMotion: oneOf('наведение', 'никогда'),
  bio: cleaned(1200, 300, true),
  pronouns: cleaned(160, 40),
  banner: (value) => (value === '' ? ok('') : matching(UPLOAD_PATH)(value)),
  customStatus: nullable(customStatus),
  hiddenChecklists: list(text(64), 100),
  wishlist: (value) => {
    const checked = list(matching(WISHLIST_KEY, 'нет такого предмета'), 20)(value);
    return checked.ok ? ok([...new Set(checked.value as string[])]) : checked;
  },
};

const optionalText = nullable((value) => (typeof value === 'string' ? ok(value) : fail()));

export const ПРАВИЛА_ПОЛЬЗОВАТЕЛЯ: Readonly<Record<string, FieldRule>> = {
  steamId64: matching(/^(?:\d{17}|u[a-z0-9]{16,40})$/, 'invalid user id'),
  name: (value) => (typeof value === 'string' && value.length >= 1 && value.length <= 256 ? ok(внешнееИмя(value)) : fail()),
  avatar: nullable(url),
  epoch: int(0, Number.MAX_SAFE_INTEGER),
  sid: (value) => (typeof value === 'string' && value.length === 32 ? ok(value) : fail()),
  status: oneOf('online', 'idle', 'dnd', 'offline'),
  isAdmin: bool,
  provider: oneOf('steam', 'local', 'bot'),
  ...Object.fromEntries(USER_OPTIONAL_TEXTS.map((key) => [key, optionalText])),
  ceilings: (value) => {
    if (!plainObject(value) || Object.prototype.hasOwnProperty.call(value, '__proto__')) return fail('Недопустимое поле ограничений');
    return Object.values(value).every((n) => Number.isSafeInteger(n) && (n as number) > 0) ? ok({ ...value }) : fail('Недопустимое поле ограничений');
  },
};

export interface CheckedField {
  safeParse(value: unknown): { success: true; data: unknown } | { success: false; error: string };
}
const wrap = (rule: FieldRule): CheckedField => ({
  safeParse(value) {
    const checked = rule(value);
    return checked.ok ? { success: true, data: checked.value } : { success: false, error: checked.error };
  },
});
const wrapAll = (rules: Readonly<Record<string, FieldRule>>): Readonly<Record<string, CheckedField>> =>
  Object.fromEntries(Object.entries(rules).map(([key, rule]) => [key, wrap(rule)]));

export const ПОЛЯ_НАСТРОЕК = wrapAll(ПРАВИЛА_НАСТРОЕК);
export const ПОЛЯ_ПОЛЬЗОВАТЕЛЯ = wrapAll(ПРАВИЛА_ПОЛЬЗОВАТЕЛЯ);

/** The whole settings object: unknown keys dropped, one failing key refuses it. */
export const НАСТРОЙКИ_ЦЕЛИКОМ: CheckedField = wrap((value) => {
  if (!plainObject(value)) return fail();
  const settings: Record<string, unknown> = {};
  for (const [key, setting] of Object.entries(value)) {
    const rule = ПРАВИЛА_НАСТРОЕК[key];
    if (!rule) continue;
    const checked = rule(setting);
    if (!checked.ok) return fail(`${key}: ${checked.error}`);
    settings[key] = checked.value;
  }
  return ok(settings);
});
