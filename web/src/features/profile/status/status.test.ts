import { describe, expect, it } from 'vitest';
import { entryActive, presencePatch } from './presenceChoice';
import { choosePrompt, statusPrompts } from './statusPrompts';
import { clearAfterTime, expiryWords, untilText } from './statusTimes';

const at = (text: string) => new Date(text).getTime();

describe('status expiry', () => {
  it('ends "Сегодня" at 23:59:59.999 of the next day when today ends within a minute', () => {
    const now = at('2026-03-10T23:59:30');
    expect(clearAfterTime('today', now)).toBe(at('2026-03-11T23:59:59.999'));
    expect(clearAfterTime('today', at('2026-03-10T12:00:00'))).toBe(at('2026-03-10T23:59:59.999'));
    expect(clearAfterTime('30', now)).toBe(now + 30 * 60_000);
    expect(clearAfterTime('0', now)).toBeNull();
  });

  it('says the expiry in words', () => {
    const now = at('2026-03-10T12:00:00');
    expect(expiryWords(at('2026-03-10T18:05:00'), now)).toBe('сегодня в 18:05');
    expect(expiryWords(at('2026-03-11T09:00:00'), now)).toBe('завтра в 09:00');
    expect(expiryWords(at('2026-03-14T09:00:00'), now)).toBe('14 марта в 09:00');
    expect(untilText(at('2026-03-10T18:05:00'), now)).toBe('до 18:05');
  });
});

describe('presence menu', () => {
  const now = 1_000;
  it('going invisible clears a manual dnd', () =>
    expect(presencePatch('invisible', { manualStatus: 'dnd', manualUntil: null, invisible: false }, now)).toEqual({ invisible: true, invisibleUntil: null, manualStatus: null, manualUntil: null }));

  it('picking idle twice returns to automatic presence', () => {
    const first = presencePatch('idle', {}, now);
    expect(first).toMatchObject({ manualStatus: 'idle' });
    expect(presencePatch('idle', { manualStatus: first.manualStatus ?? undefined }, now)).toMatchObject({ manualStatus: null, manualUntil: null });
  });

  it('marks invisible alone while invisible, else the manual status or the presence', () => {
    expect(entryActive('invisible', { invisible: true, manualStatus: 'dnd' }, 'online', now)).toBe(true);
    expect(entryActive('dnd', { invisible: true, manualStatus: 'dnd' }, 'online', now)).toBe(false);
    expect(entryActive('dnd', { manualStatus: 'dnd', manualUntil: now - 1 }, 'online', now)).toBe(false);
    expect(entryActive('online', {}, 'online', now)).toBe(true);
  });
});

describe('status prompts', () => {
  it('asks about a game by name only up to 22 characters', () => {
    const now = new Date('2026-03-10T12:00:00');
    expect(statusPrompts({ now, game: 'x'.repeat(22) }).get(`Как вам «${'x'.repeat(22)}»?`)).toBe(3);
    const long = statusPrompts({ now, game: 'x'.repeat(23) });
    expect([...long.keys()].some((phrase) => phrase.startsWith('Как вам'))).toBe(false);
    expect(long.get('Как игра?')).toBe(3);
  });

  it('weighs the hour and weekday and never repeats the last phrase', () => {
    const monday = new Date('2026-03-09T07:00:00');
    const weights = statusPrompts({ now: monday });
    expect([weights.get('Как спалось?'), weights.get('Как начало недели?'), weights.get('Что нового?')]).toEqual([3, 3, 1]);
    const first = choosePrompt({ now: monday }, () => 0);
    expect(choosePrompt({ now: monday }, () => 0)).not.toBe(first);
  });
});
