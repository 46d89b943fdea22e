import { describe, expect, it } from 'vitest';
import { metadataPhrase } from './audit/auditWords';
import { accessOf } from './consoleAccess';
import { attentionBadge, visibleTabs } from './consoleTabs';
import { antibotState, sizeText } from './overview/overviewFigures';
import { mergesWithPrevious } from './moderation/feedRows';
import { fullReportPage, weakReporter } from './reports/reportRules';
import { callEndText } from './users/userWords';

const refusal = (status: number, error?: string) => ({ ok: false, status, отказ: error ? { error } : null });

describe('the console frame', () => {
  it('shows 17 tabs to an operator with bots, 16 without, "Боты" only with', () => {
    expect(visibleTabs(true)).toHaveLength(17);
    expect(visibleTabs(false).map((tab) => tab.id)).not.toContain('bots');
    expect(visibleTabs(false)).toHaveLength(16);
  });

  it.each([
    [0, null],
    [-2, null],
    [5, '5'],
    [99, '99'],
    [100, '99+'],
  ])('a counter of %i reads %s', (count, badge) => expect(attentionBadge(count)).toBe(badge));

  it.each([
    [refusal(404), 'закрыт'],
    [refusal(401), 'закрыт'],
    [refusal(403, 'forbidden'), 'закрыт'],
    [refusal(403, 'admin-mfa-required'), 'подтвердить'],
    [refusal(403, 'admin-mfa-expired'), 'подтвердить'],
    [refusal(403, 'admin-reauth-required'), 'подтвердить'],
    [refusal(500), 'открыт'],
    [refusal(0), 'открыт'],
  ])('an overview answer %j leaves the console %s', (outcome, verdict) => expect(accessOf(outcome).вид).toBe(verdict));
});

describe('the console\'s words', () => {
  it.each([
    [1000, '1000 Б'],
    [1536, '2 КБ'],
    [1572864, '1.5 МБ'],
  ])('%i bytes read "%s"', (bytes, text) => expect(sizeText(bytes)).toBe(text));

  const antibot = (throttledUsers1h: number, осада = false) => ({ throttledUsers1h, подШтрафом: 0, budgetsBlocked: 0, рассылок: 0, понижено: 0, подНаблюдением: 0, капча: { осада, решено: 0, выдано: 0, сложностьСейчас: 18 } });
  it.each([
    [antibot(2), 'Спокойно'],
    [antibot(3), 'Похоже на ферму'],
    [antibot(0, true), 'Осада'],
  ])('the anti-bot state of %j is "%s"', (figures, state) => expect(antibotState(figures)).toBe(state));

  it.each([
    ['leave', 'media', 'сбросил кнопкой гарнитуры'],
    ['leave', 'zzz', 'вышел (без отметки)'],
    [null, null, 'снят сервером'],
    ['toString', null, 'toString'],
  ])('a call ended by %s / %s reads "%s"', (почему, кто, text) => expect(callEndText(почему, кто)).toBe(text));

  it.each([
    [{ reviewed: 10, upheld: 1 }, true],
    [{ reviewed: 4, upheld: 0 }, false],
    [{ reviewed: 5, upheld: 1 }, false],
  ])('a reporter with %j is weak: %s', (stats, weak) => expect(weakReporter(stats)).toBe(weak));

  it('offers another report page after exactly 100 rows', () => {
    expect([fullReportPage(100), fullReportPage(99)]).toEqual([true, false]);
  });

  it.each([
    [{ action: 'user.ceiling', metadata: { ключ: 'символов', было: null, стало: 500 } }, 'символов: по ступени → 500'],
    [{ action: 'user.ceiling', metadata: { ключ: 'символов', было: 4000, стало: null, причина: 'флуд' } }, 'символов: 4000 → по ступени — «флуд»'],
    [{ action: 'guild.delete', metadata: { members: 3 } }, 'Участников: 3'],
    [{ action: 'support.status', metadata: { status: 'closed' } }, 'Статус: закрыто'],
    [{ action: 'user.ban', metadata: {} }, null],
  ])('the journal details of %j read %s', (entry, phrase) => expect(metadataPhrase(entry)).toBe(phrase));
});

describe('the message feed', () => {
  const row = (time: string, authorId = 'a', channelId = 'c') => ({ id: time, authorId, authorName: 'Вера', channelId, channelName: 'общий', guildName: 'Клуб', место: 'сервер', content: '<b>x</b>', createdAt: `2026-12-28T${time}:00`, attachments: [] });
  it.each([
    ['10:00', '10:05', 'a', 'c', true],
    ['10:00', '10:06', 'a', 'c', false],
    ['10:05', '10:00', 'a', 'c', false],
    ['10:00', '10:01', 'b', 'c', false],
    ['10:00', '10:01', 'a', 'd', false],
  ])('a row at %s then one at %s (author %s, channel %s) merge: %s', (first, second, authorId, channelId, merged) => {
    expect(mergesWithPrevious(row(first), row(second, authorId, channelId))).toBe(merged);
  });
});
