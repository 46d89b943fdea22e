import { describe, expect, it } from 'vitest';
import { bindShortWords, echoAutoOn, floorAdvice } from './processingTexts';
import { exactlySilent, zoneOf } from './micMeter';

describe('the processing words', () => {
  it('a floor of exactly −51 dB gives no advice, −50 dB does, by the suppression chosen', () => {
    expect(floorAdvice('off', -51)).toBeNull();
    expect(floorAdvice('off', null)).toBeNull();
    expect(floorAdvice('off', -50)).toMatch(/^Фон -50 дБ — собеседники слышат ваш шум/);
    expect(floorAdvice('browser', -49.6)).toMatch(/^Фон -50 дБ даже с браузерным/);
    expect(floorAdvice('deepfilter', -40)).toMatch(/\(фон -40 дБ\)/);
  });

  it('a one-letter word keeps its next word on its line and a dash never starts one', () => {
    expect(bindShortWords('Шум в комнате (а также «и ветер») — тише')).toBe('Шум в\u00a0комнате (а\u00a0также «и\u00a0ветер»)\u00a0— тише');
    expect(bindShortWords('Встроенное в браузер')).toBe('Встроенное в\u00a0браузер');
  });

  it.each([
    [{ verdict: 'echo', outputMoved: false, phone: false, namesKnown: true }, true],
    [{ verdict: 'clean', outputMoved: true, phone: true, namesKnown: false }, false],
    [{ verdict: 'uncertain', outputMoved: true, phone: false, namesKnown: true }, true],
    [{ verdict: null, outputMoved: false, phone: true, namesKnown: true }, true],
    [{ verdict: null, outputMoved: false, phone: false, namesKnown: false }, true],
    [{ verdict: null, outputMoved: false, phone: false, namesKnown: true }, false],
  ] as const)('the automatic echo rule for %o is %s', (facts, on) => {
    expect(echoAutoOn(facts)).toBe(on);
  });
});

describe('the microphone meter', () => {
  it.each([
    [0.05, null, 'Тихо'],
    [0.12, null, 'Слышно'],
    [0.85, null, 'Перегруз'],
    [0.05, 9_400, 'Слышно'],
    [0.05, 9_300, 'Тихо'],
  ] as const)('level %s, last heard at %s, reads %s at 10 000 ms', (level, lastHeard, zone) => {
    expect(zoneOf(level, lastHeard, 10_000)).toBe(zone);
  });

  it('only samples all at the midpoint count as silence', () => {
    expect(exactlySilent(new Uint8Array(512).fill(128))).toBe(true);
    const faint = new Uint8Array(512).fill(128);
    faint[7] = 129;
    expect(exactlySilent(faint)).toBe(false);
  });
});
