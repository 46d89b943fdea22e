import { describe, expect, it } from 'vitest';
import { canSave, firstClearAfter, KEEP, statusToSave } from './statusDraft';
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

describe('custom status dialog', () => {
  const now = new Date(2026, 5, 1, 12, 0).getTime();
  it.each([
    ['a new status clears after 24 hours', null, '1440'],
    ['a status without expiry keeps none', { text: 'тут' }, '0'],
    ['an expiring status offers to keep its time', { text: 'тут', until: now + 60_000 }, KEEP],
  ])('%s', (_, initial, choice) => {
    expect(firstClearAfter(initial)).toBe(choice);
  });

  it('clears on empty text and emoji, keeps the old expiry, and refuses a word as the emoji', () => {
    expect(statusToSave('  ', '', '1440', { text: 'было' }, now)).toEqual({ ok: true, value: null });
    expect(statusToSave(' кофе ', '☕', KEEP, { text: 'было', until: now + 5 }, now)).toEqual({ ok: true, value: { text: 'кофе', emoji: '☕', until: now + 5 } });
    expect(statusToSave('кофе', '', '30', null, now)).toEqual({ ok: true, value: { text: 'кофе', until: now + 30 * 60_000 } });
    expect(statusToSave('', 'кофе', '0', null, now)).toEqual({ ok: false, error: 'здесь только значок, не текст' });
    expect(canSave(' ', '', null)).toBe(false);
    expect(canSave(' ', '', { text: 'было' })).toBe(true);
  });
});
