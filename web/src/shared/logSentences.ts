// The sentence of a moderation-log entry: a verb and its target, with the target's fallback when the
// log kept no name.
import { безЦели } from './vocabularies';

export interface ДеталиЖурнала {
  роль?: string;
  канал?: string;
  сколько?: number;
  поля?: readonly string[];
  emoji?: string;
  aggregated?: boolean;
}
export interface ФразаЖурнала {
  глагол: string;
  цель: string | null;
}

const КОГО = 'кого-то';
const КОМУ = 'кому-то';
const ОБЪЕКТ = 'без имени';
const НАЗВАНИЕ = 'без названия';
const КАНАЛ = 'канал';

// [verb, fallback target]; a null fallback means the sentence has no target.
const ГЛАГОЛЫ: Readonly<Record<string, readonly [string, string | null]>> = {
  'thread:create': ['создал(а) приватную ветку', НАЗВАНИЕ],
  'thread:update': ['изменил(а) ветку', НАЗВАНИЕ],
  'thread:lock': ['закрыл(а) ветку', НАЗВАНИЕ],
  'thread:unlock': ['открыл(а) ветку', НАЗВАНИЕ],
  'thread:delete': ['удалил(а) ветку', НАЗВАНИЕ],
  'thread:member-remove': ['убрал(а) из ветки', КОГО],
  'member:ban': ['забанил(а)', КОГО],
  'member:unban': ['снял(а) бан с', КОГО],
  'member:kick': ['исключил(а)', КОГО],
  'member:timeout': ['выдал(а) тайм-аут', КОМУ],
  'member:untimeout': ['снял(а) тайм-аут с', КОГО],
  'channel:delete': ['удалил(а) канал', КАНАЛ],
  'category:delete': ['удалил(а) раздел', ОБЪЕКТ],
  'role:delete': ['удалил(а) роль', ОБЪЕКТ],
  'role:create': ['создал(а) роль', ОБЪЕКТ],
  'role:update': ['изменил(а) роль', ОБЪЕКТ],
  'role:assign': ['выдал(а) роль', КОМУ],
  'role:unassign': ['снял(а) роль', КОГО],
  'emoji:delete': ['удалил(а) эмодзи', ОБЪЕКТ],
  'sticker:create': ['добавил(а) стикер', ОБЪЕКТ],
  'sticker:update': ['изменил(а) стикер', ОБЪЕКТ],
  'sticker:delete': ['удалил(а) стикер', ОБЪЕКТ],
  'sound:create': ['добавил(а) звук', ОБЪЕКТ],
  'sound:update': ['изменил(а) звук', ОБЪЕКТ],
  'sound:delete': ['удалил(а) звук', ОБЪЕКТ],
  'owner:transfer': ['передал(а) сервер', КОМУ],
  'member:move': ['перевёл(а) в другой канал', КОГО],
  'member:disconnect': ['отключил(а) от голосового', КОГО],
  'guard:nuke': ['остановлен(а) защитой от разноса сервера', null],
  'guard:raid': ['заметил(а) набег на сервер', null],
  'message:delete': ['удалил(а) сообщение', КОГО],
  'reaction:remove': ['убрал(а) реакцию', КОГО],
  'reaction:clear-emoji': ['убрал(а) реакции одного эмодзи у', КОГО],
  'reaction:clear': ['убрал(а) все реакции у', КОГО],
  'message:bulk-delete': ['удалил(а) пачкой', null],
  'member:voice-mute': ['выключил(а) микрофон', КОМУ],
  'member:voice-unmute': ['включил(а) микрофон', КОМУ],
  'member:voice-deafen': ['выключил(а) звук', КОМУ],
  'member:voice-undeafen': ['включил(а) звук', КОМУ],
  'guild:update': ['изменил(а) настройки сервера', null],
  'channel:overrides-update': ['изменил(а) права канала', КАНАЛ],
  'category:overrides-update': ['изменил(а) права раздела', ОБЪЕКТ],
  'raid:lift': ['снял(а) защиту от набега: «это не набег»', null],
  'automod:update': ['изменил(а) правила автомодерации', null],
  'guard:automod-block': ['автомодерация не пропустила сообщение', null],
  'guard:automod-timeout': ['автомодерация выдала тайм-аут', null],
  'event:create': ['создал(а) событие', НАЗВАНИЕ],
  'event:update': ['изменил(а) событие', НАЗВАНИЕ],
  'event:cancel': ['отменил(а) событие', НАЗВАНИЕ],
  'guild:join-settings': ['изменил(а) правила входа', null],
  'guild:vanity': ['изменил(а) свою ссылку сервера', null],
  'join-request:approve': ['одобрил(а) заявку', КОГО],
  'join-request:reject': ['отклонил(а) заявку', КОГО],
};

export function фразаЖурнала(key: string, target: string | null | undefined, details: ДеталиЖурнала = {}): ФразаЖурнала {
  const named = target?.trim() || null;
  const entry = ГЛАГОЛЫ[key];
  if (!entry) return { глагол: 'выполнил(а) действие', цель: key };
  if (details.aggregated && key.startsWith('reaction:')) {
    return { глагол: `убрал(а) ${details.сколько ?? 'несколько'} реакций в`, цель: `#${details.канал ?? КАНАЛ}` };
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
