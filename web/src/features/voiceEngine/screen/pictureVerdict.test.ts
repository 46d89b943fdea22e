import { describe, expect, it } from 'vitest';
import { pictureJudgement, pictureCaption, worstPicture, type PictureRates } from './pictureVerdict';

const rates = (over: Partial<PictureRates>): PictureRates => ({ who: 'Анна', screen: false, freeze: 0.2, loss: 0, decodeMs: 2, fps: 25, ...over });

describe('verdict on a received picture', () => {
  it.each([
    ['a 2 % freeze even with heavy loss', { freeze: 0.02, loss: 0.5 }, 'молчим', ''],
    ['no frames and no loss', { fps: 0.5 }, 'не-идёт', 'Анна: картинка не приходит: кадров нет.'],
    ['loss', { loss: 0.034 }, 'сеть', 'Анна: картинка замирает (20 % времени): до вас не доезжает 3,4 % пакетов — это сеть.'],
    ['slow decoding', { decodeMs: 30 }, 'машина', 'Анна: картинка замирает (20 % времени), а сеть в порядке: раскодирование кадра занимает 30 мс из 40 доступных.'],
    ['a screen without loss', { screen: true, who: null }, 'не-идёт', 'Показ экрана обновляется рывками (20 % времени без новых кадров), потерь нет.'],
    ['unknown loss', { loss: null }, 'не-знаю', 'Анна: картинка замирает (20 % времени). Потери измерить не удалось'],
  ] as const)('%s', (_name, over, kind, start) => {
    const verdict = pictureJudgement(rates(over));
    expect(verdict.вид).toBe(kind);
    expect(verdict.слова.startsWith(start)).toBe(true);
  });

  it('picks the worst by rank, then by freeze, and signs it', () => {
    const worst = worstPicture([rates({ decodeMs: 30 }), rates({ loss: 0.05, freeze: 0.1 }), rates({ loss: 0.05, freeze: 0.4, screen: true })]);
    expect(worst?.verdict.вид).toBe('сеть');
    expect(pictureCaption(worst)).toBe('сеть:40:5:0:25:экран');
    expect(pictureCaption(null)).toBe('молчим:показаний-нет');
  });
});
