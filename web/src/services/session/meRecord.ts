// Reads the answer of "/auth/me" into the session user record. A field that fails its rule is
// dropped and named; the record stands as long as the account id and the name are there.
import { z } from 'zod';
import { НАСТРОЙКИ_ЦЕЛИКОМ, ПОЛЯ_НАСТРОЕК, ПОЛЯ_ПОЛЬЗОВАТЕЛЯ, type CheckedField } from '../../shared/userFields';

export interface Notice {
  id: string;
  kind: 'announce' | 'warning' | 'standing';
  title: string;
  body: string;
  level: 'info' | 'warn' | 'bad';
  createdAt: string;
  personal: boolean;
  action?: { label: string; куда: 'подписка' | 'аккаунт' | 'нарушения' };
}

export interface SessionUser {
  steamId64: string;
  name: string;
  avatar: string | null;
  status: string;
  provider?: string;
  avatarSteam?: string | null;
  settings?: Record<string, unknown>;
  suspended?: boolean;
  bots?: true;
  pushSessionBinding?: string;
  dmOrder?: string[];
  dmPins?: string[];
  guildOrder?: string[];
  reads?: Record<string, string>;
  mutes?: Record<string, string | null>;
  notices?: Notice[];
  [field: string]: unknown;
}

const noticeSchema = z.object({
  id: z.string(),
  kind: z.enum(['announce', 'warning', 'standing']),
  title: z.string(),
  body: z.string(),
  level: z.enum(['info', 'warn', 'bad']),
  createdAt: z.string(),
  personal: z.boolean(),
  action: z.object({ label: z.string(), куда: z.enum(['подписка', 'аккаунт', 'нарушения']) }).optional(),
});

const tagInteger = z.number().int().min(1).max(2_147_483_647);
const guildTagSchema = z.object({
  guildId: z.string().min(1).max(128),
  identityVersion: tagInteger,
  revision: tagInteger,
  config: z.object({
    text: z.string().min(1).max(16),
    icon: z.string().min(1).max(64),
    color: z.string().regex(/^#[0-9a-fA-F]{6}$/).optional(),
    accent: z.string().regex(/^#[0-9a-fA-F]{6}$/).optional(),
    letters: z.enum(['tinted', 'gradient']).optional(),
    font: z.enum(['гротеск', 'моно', 'антиква']).optional(),
  }),
});

const stringList = z.array(z.string());

const FIELD_RULES: Record<string, CheckedField | z.ZodType> = {
  steamId64: z.string(),
  name: z.string(),
  avatar: z.string().max(2048).nullable(),
  status: z.string(),
  provider: z.string(),
  avatarSteam: z.string().max(2048).nullable(),
  pushSessionBinding: z.string().regex(/^[0-9a-f]{64}$/),
  guildTag: guildTagSchema.nullable(),
  dmOrder: stringList,
  dmPins: stringList,
  guildOrder: stringList,
  reads: z.record(z.string(), z.string()),
  mutes: z.record(z.string(), z.string().nullable()),
  suspended: z.boolean(),
  bots: z.literal(true),
};

const SETTING_RULES: Record<string, CheckedField | z.ZodType> = {
  entranceSoundsOff: z.boolean(),
};

function parseSettings(value: unknown, dropped: string[]): Record<string, unknown> | undefined {
  if (!value || typeof value !== 'object' || Array.isArray(value)) {
    dropped.push('settings');
    return undefined;
  }
  const settings: Record<string, unknown> = {};
  for (const [key, setting] of Object.entries(value as Record<string, unknown>)) {
    const rule = SETTING_RULES[key] ?? ПОЛЯ_НАСТРОЕК[key];
    if (!rule) {
      settings[key] = setting;
      continue;
    }
    const parsed = rule.safeParse(setting);
    if (parsed.success) settings[key] = parsed.data;
    else dropped.push(`settings.${key}`);
  }
  if (!НАСТРОЙКИ_ЦЕЛИКОМ.safeParse(settings).success) {
    dropped.push('settings');
    return undefined;
  }
  return settings;
}

export function meRecordParser(value: unknown): SessionUser | null {
  if (!value || typeof value !== 'object' || Array.isArray(value)) return null;
  const record: Record<string, unknown> = {};
  const dropped: string[] = [];
  for (const [field, fieldValue] of Object.entries(value as Record<string, unknown>)) {
    if (field === 'settings') {
      const settings = parseSettings(fieldValue, dropped);
      if (settings) record.settings = settings;
      continue;
    }
    if (field === 'notices') {
      if (Array.isArray(fieldValue)) {
        record.notices = fieldValue.flatMap((notice) => {
          const parsed = noticeSchema.safeParse(notice);
          return parsed.success ? [parsed.data] : [];
        });
      } else {
        dropped.push(field);
      }
      continue;
    }
    const rule = FIELD_RULES[field] ?? ПОЛЯ_ПОЛЬЗОВАТЕЛЯ[field];
    if (!rule) {
      record[field] = fieldValue;
      continue;
    }
    const parsed = rule.safeParse(fieldValue);
    if (parsed.success) record[field] = parsed.data;
    else dropped.push(field);
  }
  if (typeof record.steamId64 !== 'string' || typeof record.name !== 'string') return null;
  if (!('avatar' in record)) record.avatar = null;
  if (!('status' in record)) record.status = 'offline';
  if (dropped.length > 0) console.warn(`[quoval] /auth/me: непрочитанные поля выпали: ${dropped.join(', ')}`);
  return record as SessionUser;
}
