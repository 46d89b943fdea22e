import { describe, expect, it } from 'vitest';
import { mergeHarvests } from './harvestMerge';
import type { SearchRecord } from './records';

const rec = (раздел: string, подпись: string, вид: SearchRecord['вид'] = 'настройка'): SearchRecord => ({ раздел, подпись, вид, номер: 0 });

describe('merging the harvests of the devices', () => {
  it('keeps page order, names the devices of places not on all of them, and counts the snapshots', () => {
    const file = mergeHarvests(
      [
        { device: 'компьютер', записи: [rec('keys', 'Горячие клавиши', 'раздел'), rec('keys', 'Рация'), rec('keys', 'В любой программе'), rec('look', 'Тема')], snapshots: 2, исключено: 1 },
        { device: 'браузер', записи: [rec('keys', 'Горячие клавиши', 'раздел'), rec('keys', 'Рация'), rec('look', 'Тема'), rec('look', 'Вкладка браузера')], snapshots: 2, исключено: 0 },
        { device: 'телефон', записи: [rec('look', 'Тема'), rec('look', 'Вкладка браузера')], snapshots: 1, исключено: 2 },
      ],
      ['keys', 'look'],
    );
    expect(file.записи).toEqual([
      { ...rec('keys', 'Горячие клавиши', 'раздел'), где: ['компьютер', 'браузер'] },
      { ...rec('keys', 'Рация'), где: ['компьютер', 'браузер'] },
      { ...rec('keys', 'В любой программе'), где: ['компьютер'] },
      rec('look', 'Тема'),
      { ...rec('look', 'Вкладка браузера'), где: ['телефон', 'браузер'] },
    ]);
    expect(file.покрытие).toEqual({ снимковСтраниц: 5, органов: 8, вМестах: 8, исключено: 3 });
  });
});
