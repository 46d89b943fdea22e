// Closed vocabularies shared with the service: moderation log actions, account standing, sounds.
import { z } from 'zod';
import { codePoints, uuidSchema } from './wire/common';
import { чистоеИмя } from './text';

type LogGroup = 'Люди' | 'Устройство сервера' | 'Защита';
type LogTone = 'разрушение' | 'наказание' | 'отмена' | 'права' | 'заслон';
export const ГРУППЫ_ЖУРНАЛА: readonly LogGroup[] = ['Люди', 'Устройство сервера', 'Защита'];

const action = (подпись: string, группа: LogGroup, тон: LogTone) => ({ подпись, группа, тон });
export const ОПИСАНИЯ_ДЕЙСТВИЙ: Readonly<Record<string, { подпись: string; группа: LogGroup; тон: LogTone }>> = {
  'thread:create': action('Создание приватной ветки', 'Устройство сервера', 'отмена'),
  'thread:update': action('Изменение ветки', 'Устройство сервера', 'отмена'),
  'thread:lock': action('Блокировка ветки', 'Устройство сервера', 'отмена'),
  'thread:unlock': action('Разблокировка ветки', 'Устройство сервера', 'отмена'),
  'thread:delete': action('Удаление ветки', 'Устройство сервера', 'отмена'),
  'thread:member-remove': action('Удаление участника ветки', 'Устройство сервера', 'отмена'),
  'member:ban': action('Бан', 'Люди', 'наказание'),
  'member:unban': action('Снятие бана', 'Люди', 'отмена'),
  'member:kick': action('Кик', 'Люди', 'наказание'),
  'member:timeout': action('Тайм-аут', 'Люди', 'наказание'),
  'member:untimeout': action('Снятие тайм-аута', 'Люди', 'отмена'),
  'channel:delete': action('Удаление канала', 'Устройство сервера', 'разрушение'),
  'category:delete': action('Удаление раздела', 'Устройство сервера', 'разрушение'),
  'role:delete': action('Удаление роли', 'Устройство сервера', 'разрушение'),
  'role:create': action('Создание роли', 'Устройство сервера', 'права'),
  'role:update': action('Правка роли', 'Устройство сервера', 'права'),
  'role:assign': action('Роль выдана', 'Люди', 'права'),
  'role:unassign': action('Роль снята', 'Люди', 'права'),
  'emoji:delete': action('Удаление эмодзи', 'Устройство сервера', 'разрушение'),
  'sticker:create': action('Новый стикер', 'Устройство сервера', 'права'),
  'sticker:update': action('Правка стикера', 'Устройство сервера', 'права'),
  'sticker:delete': action('Удаление стикера', 'Устройство сервера', 'разрушение'),
  'sound:create': action('Новый звук панели', 'Устройство сервера', 'права'),
  'sound:update': action('Правка звука панели', 'Устройство сервера', 'права'),
  'sound:delete': action('Удаление звука панели', 'Устройство сервера', 'разрушение'),
  'owner:transfer': action('Передача сервера', 'Люди', 'права'),
  'member:move': action('Перенос в голосовом', 'Люди', 'права'),
  'member:disconnect': action('Отключение от голоса', 'Люди', 'наказание'),
  'guard:nuke': action('Заслон от разноса', 'Защита', 'заслон'),
  'guard:raid': action('Обнаружен набег', 'Защита', 'заслон'),
  'message:delete': action('Удаление сообщения', 'Люди', 'разрушение'),
  'reaction:remove': action('Снятие реакции', 'Люди', 'разрушение'),
  'reaction:clear-emoji': action('Снятие эмодзи', 'Люди', 'разрушение'),
  'reaction:clear': action('Снятие всех реакций', 'Люди', 'разрушение'),
  'message:bulk-delete': action('Удаление пачки сообщений', 'Люди', 'разрушение'),
  'member:voice-mute': action('Микрофон выключен', 'Люди', 'наказание'),
  'member:voice-unmute': action('Микрофон возвращён', 'Люди', 'отмена'),
  'member:voice-deafen': action('Звук выключен', 'Люди', 'наказание'),
  'member:voice-undeafen': action('Звук возвращён', 'Люди', 'отмена'),
  'guild:update': action('Правка настроек сервера', 'Устройство сервера', 'права'),
  'channel:overrides-update': action('Правка прав канала', 'Устройство сервера', 'права'),
  'category:overrides-update': action('Правка прав раздела', 'Устройство сервера', 'права'),
  'raid:lift': action('Снятие защиты от набега', 'Защита', 'отмена'),
  'automod:update': action('Правка автомодерации', 'Защита', 'права'),
  'guard:automod-block': action('Автомодерация: сообщение', 'Защита', 'заслон'),
  'guard:automod-timeout': action('Автомодерация: тайм-аут', 'Защита', 'заслон'),
  'event:create': action('Создание события', 'Устройство сервера', 'отмена'),
  'event:update': action('Правка события', 'Устройство сервера', 'отмена'),
  'event:cancel': action('Отмена события', 'Устройство сервера', 'отмена'),
  'guild:join-settings': action('Правка доступа к серверу', 'Устройство сервера', 'права'),
  'guild:vanity': action('Своя ссылка сервера', 'Устройство сервера', 'права'),
  'join-request:approve': action('Заявка одобрена', 'Люди', 'отмена'),
  'join-request:reject': action('Заявка отклонена', 'Люди', 'наказание'),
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
