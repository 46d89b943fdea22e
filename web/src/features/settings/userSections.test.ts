import { describe, expect, it } from 'vitest';
import { logsFailureText } from './logsFolder';
import { PROFILE_RECORD, loadUserIndex } from './userIndex';
import { pageHead, settingsSectionFor, visibleGroups, type GateFlags } from './userSections';
import { versionLine } from './versionLine';

const listed = (flags: Partial<GateFlags>) => visibleGroups({ shell: false, phone: false, overlay: false, bots: false, ...flags }).flatMap((group) => group.items.map((item) => item.id));

describe('the sections a device lists', () => {
  it.each([
    [{}, { without: ['overlay', 'developers'], with: ['keys', 'games'] }],
    [{ shell: true, overlay: true }, { without: ['developers'], with: ['overlay', 'keys'] }],
    [{ shell: true, overlay: false }, { without: ['overlay'], with: ['games'] }],
    [{ shell: false, overlay: true }, { without: ['overlay'], with: [] }],
    [{ phone: true }, { without: ['keys', 'overlay'], with: ['devices'] }],
    [{ bots: true }, { without: ['overlay'], with: ['developers'] }],
  ])('%j', (flags, { without, with: kept }) => {
    const ids = listed(flags);
    for (const id of without) expect(ids).not.toContain(id);
    for (const id of kept) expect(ids).toContain(id);
  });

  it('keeps the groups in order; a phone keeps every group but loses the hotkeys', () => {
    const groups = visibleGroups({ shell: false, phone: true, overlay: false, bots: false });
    expect(groups.map((group) => group.group)).toEqual(['', 'Подписка и оплата', 'Взаимодействие', 'Игры']);
    expect(groups.at(-1)!.items.map((item) => item.id)).toEqual(['games', 'music']);
  });

  it.each([
    [undefined, 'account'],
    ['profile', 'account'],
    ['frames', 'account'],
    ['camera', 'devices'],
    ['audio', 'devices'],
    ['input', 'devices'],
    ['subscription', 'subscription'],
    ['notif', 'notif'],
  ])('an opening on %s shows %s first', (section, page) => {
    expect(settingsSectionFor(section)).toBe(page);
  });

  it.each(['sessions', 'standing'] as const)('the sub-page %s leads back to the account', (section) => {
    expect(pageHead(section).parent).toEqual({ id: 'account', title: 'Учётная запись' });
  });
});

describe('the rail foot', () => {
  it.each([
    [undefined, /^Версия 0\.8\.52 · 1 декабря в \d\d:\d\d$/],
    [null, /^Версия неизвестна · 1 декабря в \d\d:\d\d$/],
    ['1.4.0', /^Версия 1\.4\.0 · /],
  ])('version %s', (shellVersion, line) => {
    expect(versionLine(shellVersion)).toMatch(line);
  });

  it.each([
    ['слишком часто', null],
    ['Отказано в доступе · C:\\Users\\аня\\AppData\\Local\\quorin\\logs', 'Папка журнала не открылась. Она лежит здесь: C:\\Users\\аня\\AppData\\Local\\quorin\\logs'],
    ['не для этого окна', 'Папка журнала не открылась.'],
  ])('a failed opening %j', (reason, text) => {
    expect(logsFailureText(reason)).toBe(text);
  });
});

describe('the user index', () => {
  const file = {
    версия: 1,
    покрытие: { снимковСтраниц: 1, органов: 2, вМестах: 2, исключено: 0 },
    записи: [
      { раздел: 'keys', подпись: 'В любой программе', вид: 'подраздел', номер: 0, где: ['компьютер'] },
      { раздел: 'notif', подпись: 'Системные уведомления', вид: 'настройка', номер: 0, где: ['браузер', 'телефон'] },
      { раздел: 'look', подпись: 'Тема', вид: 'настройка', номер: 0 },
    ],
  };

  it.each([
    ['компьютер', ['В любой программе', 'Тема'], ['Обновление QUORIN', 'Проверка орфографии']],
    ['браузер', ['Системные уведомления', 'Тема'], ['Проверка орфографии']],
    ['телефон', ['Системные уведомления', 'Тема'], []],
  ] as const)('on %s keeps the records of that device and adds the profile page and the places outside the window', async (device, labels, elsewhere) => {
    const records = await loadUserIndex(device, async () => file);
    expect(records.map((record) => record.подпись)).toEqual([...labels, PROFILE_RECORD.подпись, ...elsewhere]);
  });

  it('refuses a file that is not an index', async () => {
    await expect(loadUserIndex('браузер', async () => ({ ...file, записи: [{ раздел: 'look' }] }))).rejects.toThrow();
  });

  it('the committed index is a valid index of the window', async () => {
    const records = await loadUserIndex('компьютер');
    expect(records.filter((record) => record.вид === 'раздел').length).toBeGreaterThan(1);
    expect(records.some((record) => record.раздел === 'developers')).toBe(false);
  });
});
