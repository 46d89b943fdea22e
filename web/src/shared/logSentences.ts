// The sentence of a moderation-log entry: a verb and its target, with the target's fallback when the
// log kept no name.
import { безЦели } from './vocabularies';

export interface LogDetails {
  роль?: string;
  канал?: string;
  сколько?: number;
  поля?: readonly string[];
  emoji?: string;
  aggregated?: boolean;
}
export interface LogSentence {
  глагол: string;
  цель: string | null;
}

const SOMEONE = 'кого-то';
const TO_SOMEONE = 'кому-то';
const UNNAMED = 'без имени';
const UNTITLED = 'без названия';
const CHANNEL_WORD = 'канал';

// [verb, fallback target]; a null fallback means the sentence has no target.
const VERBS: Readonly<Record<string, readonly [string, string | null]>> = {
  'thread:create': ['создал(а) приватную ветку', UNTITLED],
  'thread:update': ['изменил(а) ветку', UNTITLED],
  'thread:lock': ['закрыл(а) ветку', UNTITLED],
  'thread:unlock': ['открыл(а) ветку', UNTITLED],
  'thread:delete': ['удалил(а) ветку', UNTITLED],
  'thread:member-remove': ['убрал(а) из ветки', SOMEONE],
  'member:ban': ['забанил(а)', SOMEONE],
  'member:unban': ['снял(а) бан с', SOMEONE],
  'member:kick': ['исключил(а)', SOMEONE],
  'member:timeout': ['выдал(а) тайм-аут', TO_SOMEONE],
  'member:untimeout': ['снял(а) тайм-аут с', SOMEONE],
  'channel:delete': ['удалил(а) канал', CHANNEL_WORD],
  'category:delete': ['удалил(а) раздел', UNNAMED],
  'role:delete': ['удалил(а) роль', UNNAMED],
  'role:create': ['создал(а) роль', UNNAMED],
  'role:update': ['изменил(а) роль', UNNAMED],
  'role:assign': ['выдал(а) роль', TO_SOMEONE],
  'role:unassign': ['снял(а) роль', SOMEONE],
  'emoji:delete': ['удалил(а) эмодзи', UNNAMED],
  'sticker:create': ['добавил(а) стикер', UNNAMED],
  'sticker:update': ['изменил(а) стикер', UNNAMED],
  'sticker:delete': ['удалил(а) стикер', UNNAMED],
  'sound:create': ['добавил(а) звук', UNNAMED],
  'sound:update': ['изменил(а) звук', UNNAMED],
  'sound:delete': ['удалил(а) звук', UNNAMED],
  'owner:transfer': ['передал(а) сервер', TO_SOMEONE],
  'member:move': ['перевёл(а) в другой канал', SOMEONE],
  'member:disconnect': ['отключил(а) от голосового', SOMEONE],
  'guard:nuke': ['остановлен(а) защитой от разноса сервера', null],
  'guard:raid': ['заметил(а) набег на сервер', null],
  'message:delete': ['удалил(а) сообщение', SOMEONE],
  'reaction:remove': ['убрал(а) реакцию', SOMEONE],
  'reaction:clear-emoji': ['убрал(а) реакции одного эмодзи у', SOMEONE],
  'reaction:clear': ['убрал(а) все реакции у', SOMEONE],
  'message:bulk-delete': ['удалил(а) пачкой', null],
  'member:voice-mute': ['выключил(а) микрофон', TO_SOMEONE],
  'member:voice-unmute': ['включил(а) микрофон', TO_SOMEONE],
  'member:voice-deafen': ['выключил(а) звук', TO_SOMEONE],
  'member:voice-undeafen': ['включил(а) звук', TO_SOMEONE],
  'guild:update': ['изменил(а) настройки сервера', null],
  'channel:overrides-update': ['изменил(а) права канала', CHANNEL_WORD],
  'category:overrides-update': ['изменил(а) права раздела', UNNAMED],
  'raid:lift': ['снял(а) защиту от набега: «это не набег»', null],
  'automod:update': ['изменил(а) правила автомодерации', null],
  'guard:automod-block': ['автомодерация не пропустила сообщение', null],
  'guard:automod-timeout': ['автомодерация выдала тайм-аут', null],
  'event:create': ['создал(а) событие', UNTITLED],
  'event:update': ['изменил(а) событие', UNTITLED],
  'event:cancel': ['отменил(а) событие', UNTITLED],
  'guild:join-settings': ['изменил(а) правила входа', null],
  'guild:vanity': ['изменил(а) свою ссылку сервера', null],
  'join-request:approve': ['одобрил(а) заявку', SOMEONE],
  'join-request:reject': ['отклонил(а) заявку', SOMEONE],
};

export function фразаЖурнала(key: string, target: string | null | undefined, details: LogDetails = {}): LogSentence {
  const named = target?.trim() || null;
  const entry = VERBS[key];
  if (!entry) return { глагол: 'выполнил(а) действие', цель: key };
  if (details.aggregated && key.startsWith('reaction:')) {
    return { глагол: `убрал(а) ${details.сколько ?? 'несколько'} реакций в`, цель: `#${details.канал ?? CHANNEL_WORD}` };
  }
  const [verb, fallback] = entry;
  switch (key) {
    case 'role:assign':
    case 'role:unassign':
      return { глагол: details.роль ? `${verb} «${details.роль}»` : verb, цель: named ?? fallback };
    case 'message:bulk-delete': {
      const count = details.сколько !== undefined && details.сколько > 0 ? String(details.сколько) : 'несколько';
      return { глагол: `${verb} ${count} сообщ.${details.канал ? ` в «${details.канал}»` : ''}`, цель: null };
    }
    case 'guild:update':
      return { глагол: details.поля && details.поля.length > 0 ? `${verb}: ${details.поля.join(', ')}` : verb, цель: null };
    default:
      return { глагол: verb, цель: безЦели(key) || fallback === null ? null : (named ?? fallback) };
  }
}
