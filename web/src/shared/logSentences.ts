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
  'thread:lock': ['заблокировал(а) ветку', UNTITLED],
  'thread:unlock': ['разблокировал(а) ветку', UNTITLED],
  'thread:delete': ['удалил(а) ветку', UNTITLED],
  'thread:member-remove': ['убрал(а) участника из ветки', UNTITLED],
  'member:ban': ['забанил(а)', SOMEONE],
  'member:unban': ['снял(а) бан с', SOMEONE],
  'member:kick': ['кикнул(а)', SOMEONE],
  'member:timeout': ['выдал(а) тайм-аут', TO_SOMEONE],
  'member:untimeout': ['снял(а) тайм-аут с', SOMEONE],
  'channel:delete': ['удалил(а) канал', UNNAMED],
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
  'sound:create': ['загрузил(а) звук', UNNAMED],
  'sound:update': ['изменил(а) звук', UNNAMED],
  'sound:delete': ['удалил(а) звук', UNNAMED],
  'owner:transfer': ['передал(а) сервер', TO_SOMEONE],
  'member:move': ['перенёс(-ла) в', SOMEONE],
  'member:disconnect': ['отключил(а) от', SOMEONE],
  'guard:nuke': ['остановлен(а) защитой от разноса сервера', null],
  'guard:raid': ['подняла планку речи: набег', null],
  'message:delete': ['удалил(а)', SOMEONE],
  'reaction:remove': ['убрал(а) реакцию', 'участника'],
  'reaction:clear-emoji': ['убрал(а) реакции', CHANNEL_WORD],
  'reaction:clear': ['убрал(а) все реакции', CHANNEL_WORD],
  'message:bulk-delete': ['удалил(а) пачкой', null],
  'member:voice-mute': ['выключил(а) микрофон на сервере', TO_SOMEONE],
  'member:voice-unmute': ['вернул(а) микрофон', TO_SOMEONE],
  'member:voice-deafen': ['выключил(а) звук на сервере', TO_SOMEONE],
  'member:voice-undeafen': ['вернул(а) звук', TO_SOMEONE],
  'guild:update': ['изменил(а) настройки сервера', null],
  'channel:overrides-update': ['изменил(а) права канала', UNNAMED],
  'category:overrides-update': ['изменил(а) права раздела', UNNAMED],
  'raid:lift': ['снял(а) защиту от набега: «это не набег»', null],
  'automod:update': ['изменил(а) правила автомодерации', null],
  'guard:automod-block': ['не пропустила сообщение', SOMEONE],
  'guard:automod-timeout': ['выдала тайм-аут', TO_SOMEONE],
  'event:create': ['создал(а) событие', UNTITLED],
  'event:update': ['изменил(а) событие', UNTITLED],
  'event:cancel': ['отменил(а) событие', UNTITLED],
  'guild:join-settings': ['изменил(а) доступ к серверу', null],
  'guild:vanity': ['изменил(а) свою ссылку сервера', null],
  'join-request:approve': ['одобрил(а) заявку на вступление', SOMEONE],
  'join-request:reject': ['отклонил(а) заявку на вступление', SOMEONE],
};

const clean = (text: string | undefined) => text?.trim() || undefined;
const withEmoji = (verb: string, emoji: string | undefined) => (emoji ? `${verb} ${emoji}` : verb);
const counted = (count: number | undefined) => (count !== undefined && count > 0 ? count : undefined);

export function фразаЖурнала(key: string, target: string | null | undefined, details: LogDetails = {}): LogSentence {
  const named = clean(target ?? undefined);
  const entry = VERBS[key];
  if (!entry) return { глагол: 'выполнил(а) действие', цель: key };
  const роль = clean(details.роль);
  const канал = clean(details.канал);
  const emoji = clean(details.emoji);
  const сколько = counted(details.сколько);
  if (details.aggregated && key.startsWith('reaction:')) {
    return { глагол: `убрал(а) ${сколько ?? 0} реакций в`, цель: `#${канал ?? CHANNEL_WORD}` };
  }
  const [verb, fallback] = entry;
  switch (key) {
    case 'role:assign':
      return { глагол: роль ? `${verb} «${роль}»` : verb, цель: named ?? fallback };
    case 'role:unassign':
      return { глагол: `${роль ? `${verb} «${роль}»` : verb} с`, цель: named ?? fallback };
    case 'member:move':
      return { глагол: канал ? `${verb} «${канал}»` : `${verb} другую комнату`, цель: named ?? fallback };
    case 'member:disconnect':
      return { глагол: канал ? `${verb} «${канал}»` : `${verb} голоса`, цель: named ?? fallback };
    case 'message:delete':
      return { глагол: канал ? `${verb} в «${канал}» сообщение` : `${verb} сообщение`, цель: named ?? fallback };
    case 'reaction:remove':
      return {
        глагол: `${withEmoji(verb, emoji)} у`,
        цель: `${named ?? fallback}${канал ? ` в #${канал}` : ''}${сколько !== undefined && сколько > 1 ? ` (всего ${сколько})` : ''}`,
      };
    case 'reaction:clear-emoji':
    case 'reaction:clear': {
      const verbWithEmoji = key === 'reaction:clear-emoji' ? withEmoji(verb, emoji) : verb;
      return { глагол: `${verbWithEmoji}${сколько !== undefined ? ` (${сколько})` : ''} в`, цель: `#${named ?? канал ?? fallback}` };
    }
    case 'message:bulk-delete':
      return { глагол: `${verb} ${сколько ?? 'несколько'} сообщ.${канал ? ` в «${канал}»` : ''}`, цель: null };
    case 'guild:update': {
      const поля = (details.поля ?? []).map((field) => field.trim()).filter(Boolean);
      return { глагол: поля.length > 0 ? `${verb}: ${поля.join(', ')}` : verb, цель: null };
    }
    default:
      return { глагол: verb, цель: безЦели(key) || fallback === null ? null : (named ?? fallback) };
  }
}
