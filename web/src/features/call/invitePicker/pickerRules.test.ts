import { describe, expect, it } from 'vitest';
import type { DmSummary } from '../../../shared/wire/people';
import { inviteTargets, targetBody } from './inviteTargets';
import { matches, participantWord, pickerPlace } from '../../../shared/pickerRules';
import { refusalLine } from './inviteRefusal';

describe('where the invite picker opens', () => {
  it.each([
    ['below a point', 100, 200, false, { width: 1280, height: 800 }, { left: 100, width: 360, top: 200, maxHeight: 440 }],
    ['below a point near the foot', 1200, 780, false, { width: 1280, height: 800 }, { left: 912, width: 360, top: 608, maxHeight: 184 }],
    ['above its button', 40, 700, true, { width: 1280, height: 800 }, { left: 40, width: 360, bottom: 108, maxHeight: 440 }],
    ['above a button near the top', 40, 100, true, { width: 1280, height: 800 }, { left: 40, width: 360, bottom: 608, maxHeight: 184 }],
    ['on a phone', 0, 300, false, { width: 320, height: 640 }, { left: 8, width: 304, top: 300, maxHeight: 332 }],
  ])('%s', (_, x, y, above, viewport, place) => {
    expect(pickerPlace(x, y, above, viewport)).toEqual(place);
  });
});

describe('the invite picker texts', () => {
  it.each([
    [1, '1 участник'],
    [3, '3 участника'],
    [5, '5 участников'],
    [11, '11 участников'],
    [12, '12 участников'],
    [21, '21 участник'],
    [22, '22 участника'],
    [114, '114 участников'],
  ])('%d → "%s"', (count, words) => {
    expect(participantWord(count)).toBe(words);
  });

  it('matches the name or the account name, ignoring case', () => {
    expect(matches('БОР', 'Борис')).toBe(true);
    expect(matches('boris', 'Боря', 'boris_k')).toBe(true);
    expect(matches('ева', 'Борис', 'boris')).toBe(false);
    expect(matches('  ', 'Борис')).toBe(true);
  });

  it.each([
    [{ error: 'too-fast', retryAfterMs: 30_000 }, 'Слишком часто. Можно снова через 30 с. Приглашение открывается у человека поверх всего экрана.'],
    [{ error: 'too-fast' }, 'Слишком часто — подождите минуту. Приглашение открывается у человека поверх всего экрана.'],
    [{ error: 'standing', message: 'Ограничено до завтра.' }, 'Ограничено до завтра.'],
    [{ error: 'standing' }, 'Сейчас приглашения вам недоступны.'],
    [{ error: 'not found' }, 'Канала больше нет.'],
    [{ error: 'cancelled' }, 'Отправка отменена: аккаунт изменился.'],
    [{ error: 'teapot' }, 'Не получилось пригласить.'],
  ])('says %o as "%s"', (refusal, line) => {
    expect(refusalLine(refusal)).toBe(line);
  });
});

const ME = 'me';
const member = (steamId64: string, name: string) => ({ steamId64, name, avatar: null, nickname: null });
const dm = (id: string, type: 'dm' | 'group', members: ReturnType<typeof member>[], at: string, name: string | null = null): DmSummary => ({ id, type, name, icon: null, members, lastMessage: { createdAt: at } as never });

describe('whom a voice channel can be offered to', () => {
  it('lists friends and then groups and other people, each newest conversation first', () => {
    const sections = inviteTargets({
      me: ME,
      dms: [
        dm('d-boris', 'dm', [member(ME, 'Я'), member('boris', 'Борис')], '2026-01-02T00:00:00Z'),
        dm('d-eve', 'dm', [member(ME, 'Я'), member('eve', 'Ева')], '2026-01-05T00:00:00Z'),
        dm('g1', 'group', [member(ME, 'Я'), member('boris', 'Борис'), member('eve', 'Ева')], '2026-01-03T00:00:00Z', 'Походники'),
      ],
      friends: [{ steamId64: 'anna', name: 'Анна' }, { steamId64: 'boris', name: 'Борис' }],
      nicknames: { anna: 'Аня' },
      friendsOnly: (id) => id === 'eve',
    });
    expect(sections.friends.map((target) => [target.id, target.name])).toEqual([
      ['boris', 'Борис'],
      ['anna', 'Аня'],
    ]);
    expect(sections.conversations.map((target) => [target.kind, target.id, target.friendsOnly ?? target.count])).toEqual([
      ['person', 'eve', true],
      ['group', 'g1', 3],
    ]);
    expect(targetBody(sections.conversations[1])).toEqual({ dmId: 'g1' });
    expect(targetBody(sections.friends[0])).toEqual({ steamId64: 'boris' });
  });
});
