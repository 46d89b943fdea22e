// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { EMPTY_STRIP, offeredParts, stripBlocker, stripBody, stripHint, stripResultLine, type StripForm } from './stripRules';

const form = (over: Partial<StripForm>): StripForm => ({ ...EMPTY_STRIP, reason: 'оскорбительное имя', ...over });

describe('taking parts off a profile', () => {
  it.each([
    [{ reason: ' x ' }, 'Напишите причину'],
    [{ parts: ['username'], login: '1ab' }, 'Исправьте логин'],
    [{ parts: ['avatar'], uploading: true }, 'Дождитесь загрузки картинки'],
    [{}, 'Отметьте, что снять, или выберите срок запрета'],
    [{ banDays: 3 }, null],
    [{ parts: ['bio'] }, null],
    [{ parts: ['username'], login: 'Ab_1' }, null],
  ] as [Partial<StripForm>, string | null][])('a form %j lacks %j', (over, blocker) => {
    expect(stripBlocker(form(over))).toBe(blocker);
  });

  it('sends the login lower-cased, the ban only when chosen, and replacements only for checked parts', () => {
    expect(stripBody(form({ parts: ['username', 'name'], login: ' Ab_1 ', name: '  Новый ', avatar: '/uploads/x.webp' }))).toEqual({ снять: ['username', 'name'], причина: 'оскорбительное имя', логин: 'ab_1', имя: 'Новый' });
    expect(stripBody(form({ banDays: 7, parts: ['avatar'], avatar: '/uploads/a.webp' }))).toEqual({ снять: ['avatar'], причина: 'оскорбительное имя', запретДней: 7, аватар: '/uploads/a.webp' });
  });

  it.each([
    [{ снято: ['name', 'avatar'], имя: 'quorinuser12' }, true, 'Изменено: аватар, имя; имя теперь «quorinuser12».'],
    [{ снято: ['bio'], наказание: { дней: 3 } }, false, 'Снято: описание, произношение и статус; смена оформления закрыта на 3 дн.'],
    [{ снято: [] }, false, 'Снимать было нечего — этого у человека уже нет.'],
  ])('an answer %j reads as a sentence', (answer, replaced, line) => {
    expect(stripResultLine(answer, replaced)).toBe(line);
  });

  it.each([
    [{ banDays: 1 }, 'local', /^Пока запрет действует/],
    [{ parts: ['name'] }, 'steam', /^Это аккаунт Steam/],
    [{ parts: ['name'] }, 'local', /^Без запрета/],
  ] as [Partial<StripForm>, string, RegExp][])('the hint for %j on a %s account', (over, provider, hint) => {
    expect(stripHint(form(over), { provider })).toMatch(hint);
  });

  it('offers the login only to a login account that has one', () => {
    expect(offeredParts({ provider: 'steam', username: 'kira' }).map(([key]) => key)).not.toContain('username');
    expect(offeredParts({ provider: 'local', username: null }).map(([key]) => key)).not.toContain('username');
    expect(offeredParts({ provider: 'local', username: 'kira' }).map(([key]) => key)).toContain('username');
  });
});
