import { describe, expect, it } from 'vitest';
import { фразаЖурнала } from './logSentences';
import { ДЕЙСТВИЯ_ЖУРНАЛА } from './vocabularies';

describe('moderation log sentences', () => {
  it.each([
    ['member:ban', ' Боб ', {}, { глагол: 'забанил(а)', цель: 'Боб' }],
    ['member:ban', '  ', {}, { глагол: 'забанил(а)', цель: 'кого-то' }],
    ['role:assign', 'Боб', { роль: 'Модератор' }, { глагол: 'выдал(а) роль «Модератор»', цель: 'Боб' }],
    ['role:assign', null, {}, { глагол: 'выдал(а) роль', цель: 'кому-то' }],
    ['message:bulk-delete', 'Боб', { сколько: 12, канал: 'общий' }, { глагол: 'удалил(а) пачкой 12 сообщ. в «общий»', цель: null }],
    ['message:bulk-delete', null, {}, { глагол: 'удалил(а) пачкой несколько сообщ.', цель: null }],
    ['guard:nuke', 'Боб', {}, { глагол: 'остановлен(а) защитой от разноса сервера', цель: null }],
    ['raid:lift', null, {}, { глагол: 'снял(а) защиту от набега: «это не набег»', цель: null }],
    ['guild:update', null, { поля: ['name', 'icon'] }, { глагол: 'изменил(а) настройки сервера: name, icon', цель: null }],
    ['reaction:remove', 'Боб', { aggregated: true, сколько: 7, канал: 'мемы' }, { глагол: 'убрал(а) 7 реакций в', цель: '#мемы' }],
    ['channel:delete', undefined, {}, { глагол: 'удалил(а) канал', цель: 'канал' }],
    ['thread:delete', '', {}, { глагол: 'удалил(а) ветку', цель: 'без названия' }],
    ['future:thing', 'x', {}, { глагол: 'выполнил(а) действие', цель: 'future:thing' }],
  ])('%s with %j', (key, target, details, sentence) => {
    expect(фразаЖурнала(key, target, details)).toEqual(sentence);
  });

  it('has a verb for every log action', () => {
    for (const key of ДЕЙСТВИЯ_ЖУРНАЛА) expect(фразаЖурнала(key, 'x').глагол).not.toBe('выполнил(а) действие');
  });
});
