import { describe, expect, it } from 'vitest';
import { describeInviteTerms, inviteRemaining, reducedTermsNotice } from './inviteTerms';
import { invitePauseView } from './invitePauseView';

const NOW = Date.parse('2026-12-18T10:00:00Z');
const at = (ms: number) => new Date(NOW + ms).toISOString();
const DAY = 86_400_000;
const MANAGERS = 'Бессрочную ссылку и ссылку без предела входов делает тот, кто управляет сервером.';

describe('invite terms', () => {
  it.each([
    { terms: { expiresAt: null, maxUses: 0, uses: 0 }, text: 'Ваша ссылка-приглашение не истекает.' },
    { terms: { expiresAt: null, maxUses: 5, uses: 2 }, text: 'Ваша ссылка-приглашение не истекает по времени, но перестанет действовать после ещё 3 входов.' },
    { terms: { expiresAt: at(-1), maxUses: 0, uses: 0 }, text: 'Ваша ссылка-приглашение больше не действует.' },
    { terms: { expiresAt: at(DAY), maxUses: 10, uses: 0 }, text: 'Ваша ссылка-приглашение перестанет действовать через сутки или после 10 входов — что наступит раньше.' },
    { terms: { expiresAt: at(7 * DAY), maxUses: 0, uses: 0 }, text: 'Ваша ссылка-приглашение перестанет действовать через 7 дней.' },
    { terms: { expiresAt: at(90_000), maxUses: 1, uses: 0 }, text: 'Ваша ссылка-приглашение перестанет действовать через 2 минуты или после 1 входа — что наступит раньше.' },
  ])('$text', ({ terms, text }) => {
    expect(describeInviteTerms(terms, NOW)).toBe(text);
  });

  it('names what the service cut, leaving out a lifetime it cannot date', () => {
    const granted = { expiresAt: at(DAY), maxUses: 10, uses: 0 };
    expect(reducedTermsNotice({ часов: 0, входов: 0 }, { ...granted, createdAt: at(0) })).toBe(`Ссылка создана на сутки и на 10 входов. ${MANAGERS}`);
    expect(reducedTermsNotice({ часов: 0, входов: 0 }, granted)).toBe(`Ссылка создана на 10 входов. ${MANAGERS}`);
    expect(reducedTermsNotice({ часов: 24, входов: 25 }, { expiresAt: at(DAY), maxUses: 25, uses: 0, createdAt: at(0) })).toBe('');
    expect(reducedTermsNotice({ часов: 0, входов: 0 }, { expiresAt: at(DAY), maxUses: 0, uses: 0 })).toBe(`Ссылка создана с другими условиями. ${MANAGERS}`);
  });

  it.each([
    { uses: 1, maxUses: 4, ends: 29 * DAY, words: 'осталось 3 входа', urgent: false },
    { uses: 9, maxUses: 10, ends: 29 * DAY, words: 'остался 1 вход', urgent: true },
    { uses: 0, maxUses: 0, ends: 30 * 60_000 + 1, words: '31 мин', urgent: true },
    { uses: 0, maxUses: 0, ends: 5 * DAY - 1, words: '5 дней', urgent: false },
  ])('a row with $uses of $maxUses spent reads "$words"', ({ uses, maxUses, ends, words, urgent }) => {
    const remaining = inviteRemaining({ createdAt: at(ends - 30 * DAY), expiresAt: at(ends), uses, maxUses }, NOW);
    expect([remaining.words, remaining.urgent]).toEqual([words, urgent]);
  });
});

describe('the entry pause', () => {
  it('a timed pause that ended by the service clock is over even when the local clock is behind', () => {
    expect(invitePauseView({ invitesPausedUntil: at(-60_000), invitePauseServerNow: at(0) })).toEqual({ paused: false, description: '' });
    expect(invitePauseView({ invitesPaused: true, invitesPausedUntil: at(-60_000), invitePauseServerNow: at(0) })).toEqual({ paused: true, description: 'Действует бессрочная пауза.' });
  });

  it('a running timed pause names its end and an endless pause beside it', () => {
    const view = invitePauseView({ invitesPaused: true, invitesPausedUntil: at(DAY), invitePauseServerNow: at(0) });
    expect(view.paused).toBe(true);
    expect(view.description).toMatch(/^Пауза до \d{1,2} декабря, \d\d:\d\d\. Также действует бессрочная пауза\.$/);
  });
});
