// Closed vocabularies shared with the service: moderation log actions, account standing, sounds.
import { z } from 'zod';
import { codePoints, uuidSchema } from './wire/common';
import { чистоеИмя } from './text';

type LogGroup = 'Люди' | 'Устройство сервера' | 'Защита';
type LogTone = 'разрушение' | 'наказание' | 'отмена' | 'права' | 'заслон';
export const ГРУППЫ_ЖУРНАЛА: readonly LogGroup[] = ['Люди', 'Устройство сервера', 'Защита'];

const d = (подпись: string, группа: LogGroup, тон: LogTone) => ({ подпись, группа, тон });
export const ОПИСАНИЯ_ДЕЙСТВИЙ: Readonly<Record<string, { подпись: string; группа: LogGroup; тон: LogTone }>> = {
  'thread:create': d('Создание приватной ветки', 'Устройство сервера', 'отмена'),
  'thread:update': d('Изменение ветки', 'Устройство сервера', 'права'),
  'thread:lock': d('Ветка закрыта', 'Устройство сервера', 'наказание'),
  'thread:unlock': d('Ветка открыта', 'Устройство сервера', 'отмена'),
  'thread:delete': d('Удаление ветки', 'Устройство сервера', 'разрушение'),
  'thread:member-remove': d('Удаление из ветки', 'Люди', 'наказание'),
  'member:ban': d('Бан', 'Люди', 'наказание'),
  'member:unban': d('Снятие бана', 'Люди', 'отмена'),
  'member:kick': d('Исключение', 'Люди', 'наказание'),
  'member:timeout': d('Тайм-аут', 'Люди', 'наказание'),
  'member:untimeout': d('Снятие тайм-аута', 'Люди', 'отмена'),
  'channel:delete': d('Удаление канала', 'Устройство сервера', 'разрушение'),
  'category:delete': d('Удаление раздела', 'Устройство сервера', 'разрушение'),
  'role:delete': d('Удаление роли', 'Устройство сервера', 'разрушение'),
  'role:create': d('Создание роли', 'Устройство сервера', 'права'),
  'role:update': d('Изменение роли', 'Устройство сервера', 'права'),
  'role:assign': d('Роль выдана', 'Люди', 'права'),
  'role:unassign': d('Роль снята', 'Люди', 'права'),
  'emoji:delete': d('Удаление эмодзи', 'Устройство сервера', 'разрушение'),
  'sticker:create': d('Новый стикер', 'Устройство сервера', 'права'),
  'sticker:update': d('Изменение стикера', 'Устройство сервера', 'права'),
  'sticker:delete': d('Удаление стикера', 'Устройство сервера', 'разрушение'),
  'sound:create': d('Новый звук', 'Устройство сервера', 'права'),
  'sound:update': d('Изменение звука', 'Устройство сервера', 'права'),
  'sound:delete': d('Удаление звука', 'Устройство сервера', 'разрушение'),
  'owner:transfer': d('Передача сервера', 'Люди', 'права'),
  'member:move': d('Перевод в другой канал', 'Люди', 'права'),
  'member:disconnect': d('Отключение от голоса', 'Люди', 'наказание'),
  'guard:nuke': d('Заслон от разноса', 'Защита', 'заслон'),
  'guard:raid': d('Обнаружен набег', 'Защита', 'заслон'),
  'message:delete': d('Удаление сообщения', 'Люди', 'разрушение'),
  'reaction:remove': d('Удаление реакции', 'Люди', 'разрушение'),
  'reaction:clear-emoji': d('Удаление реакций одного эмодзи', 'Люди', 'разрушение'),
  'reaction:clear': d('Удаление всех реакций', 'Люди', 'разрушение'),
  'message:bulk-delete': d('Удаление пачки сообщений', 'Люди', 'разрушение'),
  'member:voice-mute': d('Выключен микрофон', 'Люди', 'наказание'),
  'member:voice-unmute': d('Включён микрофон', 'Люди', 'отмена'),
  'member:voice-deafen': d('Выключен звук', 'Люди', 'наказание'),
  'member:voice-undeafen': d('Включён звук', 'Люди', 'отмена'),
  'guild:update': d('Настройки сервера', 'Устройство сервера', 'права'),
  'channel:overrides-update': d('Права канала', 'Устройство сервера', 'права'),
  'category:overrides-update': d('Права раздела', 'Устройство сервера', 'права'),
  'raid:lift': d('Снятие защиты от набега', 'Защита', 'отмена'),
  'automod:update': d('Правила автомодерации', 'Защита', 'права'),
  'guard:automod-block': d('Автомодерация: сообщение', 'Защита', 'заслон'),
  'guard:automod-timeout': d('Автомодерация: тайм-аут', 'Защита', 'заслон'),
  'event:create': d('Новое событие', 'Устройство сервера', 'права'),
  'event:update': d('Изменение события', 'Устройство сервера', 'права'),
  'event:cancel': d('Отмена события', 'Устройство сервера', 'разрушение'),
  'guild:join-settings': d('Правила входа', 'Устройство сервера', 'права'),
  'guild:vanity': d('Своя ссылка', 'Устройство сервера', 'права'),
  'join-request:approve': d('Заявка одобрена', 'Люди', 'отмена'),
  'join-request:reject': d('Заявка отклонена', 'Люди', 'наказание'),
};
export const ДЕЙСТВИЯ_ЖУРНАЛА: readonly string[] = Object.keys(ОПИСАНИЯ_ДЕЙСТВИЙ);
export const этоДействиеЖурнала = (key: string): boolean => key in ОПИСАНИЯ_ДЕЙСТВИЙ;
export const этоЗаслон = (key: string): boolean => key.startsWith('guard:');
const NO_TARGET = new Set(['guild:update', 'raid:lift', 'automod:update', 'message:bulk-delete', 'guild:join-settings', 'guild:vanity']);
export const безЦели = (key: string): boolean => этоЗаслон(key) || NO_TARGET.has(key);

// Account standing.
export const STANDING = { ok: 100, limited: 200, veryLimited: 300, atRisk: 400, suspended: 500 } as const;
export type Standing = keyof typeof STANDING;
export const STANDING_NAME: Readonly<Record<Standing, string>> = {
  ok: 'Всё в порядке',
  limited: 'Ограничено',
  veryLimited: 'Сильно ограничено',
  atRisk: 'Под угрозой',
  suspended: 'Доступ приостановлен',
};
export const SEVERITY = { light: 1, medium: 3, heavy: 8 } as const;
export const SEVERITY_DAYS = { light: 30, medium: 90, heavy: 180 } as const;
export const SEVERITY_NAME = { light: 'лёгкое', medium: 'среднее', heavy: 'тяжёлое' } as const;
export const STANDING_STEPS: readonly { points: number; level: Standing }[] = [
  { points: 15, level: 'suspended' },
  { points: 9, level: 'atRisk' },
  { points: 5, level: 'veryLimited' },
  { points: 2, level: 'limited' },
  { points: 0, level: 'ok' },
];
const ADDED: Readonly<Record<Standing, readonly string[]>> = {
  ok: [],
  limited: ['dmStrangers', 'createGuild'],
  veryLimited: ['invite', 'changeIdentity', 'screenShare', 'camera'],
  atRisk: ['speak', 'postInGuilds'],
  suspended: ['access'],
};
export const RESTRICTION_SHORT: Readonly<Record<string, string>> = {
  dmStrangers: 'Писать незнакомым',
  createGuild: 'Создавать серверы',
  invite: 'Создавать приглашения',
  changeIdentity: 'Менять имя и оформление профиля',
  screenShare: 'Показывать экран',
  camera: 'Включать камеру',
  speak: 'Говорить в голосовых',
  postInGuilds: 'Писать в серверах',
  access: 'Пользоваться QUOVAL — остаётся только эта страница',
};
export const RESTRICTION_TEXT: Readonly<Record<string, string>> = {
  dmStrangers: 'Сейчас вы можете писать только тем, с кем уже переписывались',
  createGuild: 'Создание серверов сейчас недоступно',
  invite: 'Создание приглашений сейчас недоступно',
  changeIdentity: 'Смена имени, аватарки и оформления профиля сейчас недоступна',
  screenShare: 'Показ экрана сейчас недоступен',
  camera: 'Камера сейчас недоступна',
  speak: 'Сейчас вы можете только слушать',
  postInGuilds: 'Сейчас вы можете только читать',
  access: 'Доступ к QUOVAL приостановлен',
};
export const RESTRICTION = Object.fromEntries(Object.keys(RESTRICTION_TEXT).map((key) => [key, key])) as Readonly<Record<string, string>>;

export function standingFor(points: number): Standing {
  return (STANDING_STEPS.find((step) => points >= step.points) ?? STANDING_STEPS[STANDING_STEPS.length - 1]).level;
}

export function доСледующей(points: number): number | null {
  const higher = [...STANDING_STEPS].reverse().find((step) => step.points > points);
  return higher ? higher.points - points : null;
}

export function restrictionsFor(level: string): Set<string> {
  const order: Standing[] = ['ok', 'limited', 'veryLimited', 'atRisk', 'suspended'];
  const at = order.indexOf(level as Standing);
  return new Set(at < 0 ? [] : order.slice(0, at + 1).flatMap((step) => ADDED[step]));
}

export function разобратьЗапреты(text: string): Set<string> {
  return new Set(text.split(',').map((part) => part.trim()).filter((key) => key in RESTRICTION_TEXT));
}

// Sounds.
export const SOUND_URL_RE = /^\/uploads\/sb\/[0-9a-f]{32}\.(?:mp3|ogg)$/;
export const soundUrlSchema = z.string().regex(SOUND_URL_RE);
export const soundEmojiSchema = z.union([
  z.strictObject({ unicode: z.string().min(1).max(16).regex(/^[^A-Za-z0-9\s<>:"'`\\]+$/u) }),
  z.strictObject({ id: z.string().regex(/^[a-z0-9]{1,32}$/) }),
]);
const soundName = z.string().transform(чистоеИмя).refine((name) => codePoints(name) >= 2 && codePoints(name) <= 32);
export const soundUploadFieldsSchema = z
  .strictObject({
    name: soundName,
    emoji: soundEmojiSchema.nullable().default(null),
    volume: z.number().min(0).max(1).default(1),
    startMs: z.number().int().min(0).max(600_000).default(0),
    endMs: z.number().int().min(1).max(600_000),
  })
  .refine((fields) => fields.endMs - fields.startMs >= 200 && fields.endMs - fields.startMs <= 5200);
export const soundPatchSchema = z
  .strictObject({ name: soundName.optional(), emoji: soundEmojiSchema.nullable().optional(), volume: z.number().min(0).max(1).optional() })
  .refine((patch) => Object.values(patch).some((value) => value !== undefined));
export const soundPlaySchema = z.strictObject({ soundId: z.string().min(3).max(40), sourceGuildId: z.string().min(1).max(32).optional() });
export const entranceSoundSchema = z
  .strictObject({
    guildId: z.string().min(1).max(32).nullable(),
    soundId: z.string().min(3).max(40).nullable(),
    sourceGuildId: z.string().min(1).max(32).nullable(),
  })
  .nullable()
  .default(null);
export const soundFrameSchema = z
  .strictObject({
    ch: z.string().min(1).max(64),
    u: z.string().min(1).max(32),
    s: z.string().min(3).max(40),
    f: soundUrlSchema.optional(),
    o: z.number().int().min(0).max(600_000).optional(),
    l: z.number().int().min(1).max(5200).optional(),
    v: z.number().min(0).max(1),
    e: z.string().min(1).max(80).optional(),
    n: z.string().min(1).max(64),
    k: z.literal('join').optional(),
    j: uuidSchema.optional(),
    r: uuidSchema.optional(),
  })
  .refine((frame) => frame.k === 'join' || (frame.j === undefined && frame.r === undefined));

type BuiltInSound = { id: string; имя: string; эмодзи: string; durationMs: number; группа: 'fun' | 'melody' };
export const BUILTIN_SOUNDS: readonly BuiltInSound[] = [
  { id: 'b:quack', имя: 'Кря', эмодзи: '🦆', durationMs: 700, группа: 'fun' },
  { id: 'b:horn', имя: 'Гудок', эмодзи: '📯', durationMs: 1800, группа: 'fun' },
  { id: 'b:cricket', имя: 'Сверчок', эмодзи: '🦗', durationMs: 2200, группа: 'fun' },
  { id: 'b:clap', имя: 'Хлопки', эмодзи: '👏', durationMs: 2400, группа: 'fun' },
  { id: 'b:sad-horn', имя: 'Грустный горн', эмодзи: '🎺', durationMs: 2800, группа: 'fun' },
  { id: 'b:rimshot', имя: 'Ба-дум-тсс', эмодзи: '🥁', durationMs: 1700, группа: 'fun' },
  { id: 'b:orbit', имя: 'Орбита', эмодзи: '🪐', durationMs: 2400, группа: 'melody' },
  { id: 'b:comet', имя: 'Комета', эмодзи: '☄️', durationMs: 2200, группа: 'melody' },
  { id: 'b:droplets', имя: 'Капли', эмодзи: '💧', durationMs: 2300, группа: 'melody' },
  { id: 'b:spring', имя: 'Пружина', эмодзи: '🌀', durationMs: 2400, группа: 'melody' },
  { id: 'b:spark', имя: 'Искра', эмодзи: '✨', durationMs: 2100, группа: 'melody' },
  { id: 'b:rolling', имя: 'Перекат', эмодзи: '🎳', durationMs: 2500, группа: 'melody' },
  { id: 'b:constellation', имя: 'Созвездие', эмодзи: '🌌', durationMs: 2700, группа: 'melody' },
  { id: 'b:soft-pulse', имя: 'Мягкий пульс', эмодзи: '💗', durationMs: 2200, группа: 'melody' },
];
export const isBuiltinSoundId = (id: string): boolean => id.startsWith('b:');
export const builtinSound = (id: string): BuiltInSound | undefined => (id.length > 40 ? undefined : BUILTIN_SOUNDS.find((sound) => sound.id === id));
