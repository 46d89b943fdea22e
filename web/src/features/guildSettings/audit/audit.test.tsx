import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import * as api from '../../../services/api/apiClient';
import { useSession } from '../../../services/session/useSession';
import { useApp } from '../../../store';
import { createAuditLoader, AUDIT_TEXTS } from './auditLoader';
import { readAuditPage, type AuditEntry } from './auditPage';
import { GuildAuditLog, sentenceOf } from './GuildAuditLog';

const entry = (id: string, change: Partial<AuditEntry> = {}): AuditEntry => ({
  id,
  actorId: 'u1',
  actorName: 'Аня',
  action: 'member:ban',
  targetType: 'user',
  targetId: 'u2',
  targetName: 'Боря',
  reason: null,
  metadata: null,
  createdAt: '2026-12-18T06:00:00Z',
  ...change,
});
const answer = (status: number, body: unknown): api.RequestOutcome => ({ ok: status < 300, status, json: async () => body, ждатьМс: 0, имяЗапроса: null, отказ: null });
const noNames = () => null;
const IMG = '<img src=x onerror=alert(1)>';
const LINK = 'javascript:alert(1)';

function showLog(entries: AuditEntry[]) {
  useSession.setState({ user: { steamId64: 'u1', name: 'Аня', avatar: null, status: 'online', provider: 'local' } } as never);
  useApp.setState({ guild: { id: 'g1', members: [] } as never });
  vi.spyOn(api, 'запрос').mockResolvedValue(answer(200, { entries, next: null }));
  render(<GuildAuditLog guildId="g1" />);
}

beforeEach(() => {
  vi.stubGlobal('matchMedia', () => ({ matches: false, addEventListener: () => undefined, removeEventListener: () => undefined }));
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('an audit page', () => {
  it.each([
    ['an unknown action', { entries: [entry('a', { action: 'member:teleport' })], next: null }, null],
    ['repeated ids', { entries: [entry('a'), entry('a')], next: null }, null],
    ['a cursor other than the last id', { entries: [entry('a'), entry('b')], next: 'a' }, null],
    ['a cursor repeating the one asked for', { entries: [entry('b')], next: 'b' }, 'b'],
    ['a cursor on an empty page', { entries: [], next: 'x' }, null],
    ['an unreadable date', { entries: [entry('a', { createdAt: 'вчера' })], next: null }, null],
  ])('is refused whole for %s', (_name, body, asked) => {
    expect(readAuditPage(body, asked)).toBeNull();
  });

  it('reads a page whose cursor is its last entry', () => {
    expect(readAuditPage({ entries: [entry('a'), entry('b')], next: 'b' }, null)?.entries).toHaveLength(2);
  });
});

describe('an entry sentence', () => {
  it.each([
    [entry('a', { action: 'role:assign', metadata: { roleName: 'Модератор' } }), 'выдал(а) роль «Модератор»', 'Боря'],
    [entry('a', { action: 'role:assign' }), 'выдал(а) роль', 'Боря'],
    [entry('a', { action: 'message:bulk-delete', targetType: 'channel', targetName: 'общий', metadata: { count: 12, channelName: 'общий' } }), 'удалил(а) пачкой 12 сообщ. в «общий»', null],
    [entry('a', { action: 'reaction:clear', targetType: 'channel', targetName: 'мемы', metadata: { aggregated: true, count: 5, channelName: 'мемы' } }), 'убрал(а) 5 реакций в', '#мемы'],
    [entry('a', { action: 'guard:raid', actorId: 'system', actorName: 'Защита сервера', targetType: 'guild', targetName: 'Курилка' }), 'подняла планку речи: набег', null],
  ])('reads %#', (item, verb, target) => {
    expect(sentenceOf(item, noNames)).toMatchObject({ verb, target });
  });
});

describe('the loader', () => {
  it('says an invalid first page is incomplete and keeps what it showed when a next page repeats itself', async () => {
    const request = vi.fn().mockResolvedValueOnce(answer(200, { entries: [entry('a', { action: 'x:y' })], next: null }));
    const loader = createAuditLoader('g1', request);
    await loader.first({ action: null, actor: null });
    expect(loader.getState().error).toBe(AUDIT_TEXTS.invalid);

    request.mockResolvedValueOnce(answer(200, { entries: [entry('a'), entry('b')], next: 'b' })).mockResolvedValueOnce(answer(200, { entries: [entry('b')], next: null }));
    await loader.first({ action: 'member:ban', actor: 'u1' });
    expect(request.mock.calls.at(-1)?.[0]).toBe('/api/guilds/g1/audit?action=member%3Aban&actor=u1');
    await loader.more();
    expect(request.mock.calls.at(-1)?.[0]).toContain('before=b');
    expect(loader.getState()).toMatchObject({ moreError: AUDIT_TEXTS.moreSame });
    expect(loader.getState().entries).toHaveLength(2);
  });

  it('drops an answer for older filters', async () => {
    let release: (value: api.RequestOutcome) => void = () => undefined;
    const request = vi.fn().mockReturnValueOnce(new Promise((done) => (release = done))).mockResolvedValueOnce(answer(200, { entries: [entry('new')], next: null }));
    const loader = createAuditLoader('g1', request);
    const old = loader.first({ action: null, actor: null });
    await loader.first({ action: 'member:ban', actor: null });
    release(answer(200, { entries: [entry('old')], next: null }));
    await old;
    expect(loader.getState().entries.map((item) => item.id)).toEqual(['new']);
  });
});

describe('the log page', () => {
  it('draws hostile names as text, and a guard entry without avatar, target or actor filter', async () => {
    showLog([
      entry('a', { actorName: '<img src=x onerror=alert(1)>', targetName: 'javascript:alert(1)' }),
      entry('b', { action: 'guard:raid', actorId: 'system', actorName: 'Защита сервера', targetType: 'guild', targetName: 'Курилка' }),
    ]);
    await act(async () => undefined);
    expect(document.querySelector('img[src="x"]')).toBeNull();
    expect(screen.getByText('<img src=x onerror=alert(1)>')).toBeTruthy();
    expect(document.querySelector('a')).toBeNull();
    const guard = screen.getByText('Защита сервера').closest('.audit-entry') as HTMLElement;
    expect(guard.querySelector('.audit-guard')).not.toBeNull();
    expect(guard.textContent).not.toContain('Курилка');
    fireEvent.click(guard.querySelector('.audit-line') as HTMLElement);
    expect(guard.textContent).not.toContain('Только действия');
  });

  it.each([
    ['a role name', entry('a', { action: 'role:assign', metadata: { roleName: IMG } }), [`выдал(а) роль «${IMG}»`, `Роль${IMG}`]],
    ['a channel name', entry('a', { action: 'member:move', metadata: { channelName: LINK } }), [`перенёс(-ла) в «${LINK}»`, `Канал${LINK}`]],
    ['a channel under its short key', entry('a', { action: 'message:delete', metadata: { channel: IMG } }), [`удалил(а) в «${IMG}» сообщение`, `Канал${IMG}`]],
    ['the changed fields', entry('a', { action: 'guild:update', targetType: 'guild', metadata: { fieldsLabel: IMG } }), [`изменил(а) настройки сервера: ${IMG}`, `Изменено${IMG}`]],
    ['an emoji and whose reaction it was', entry('a', { action: 'reaction:remove', targetType: 'thread', metadata: { emoji: IMG, reactionTargetId: 'u9', reactionTargetName: LINK } }), [`убрал(а) реакцию ${IMG} у`, LINK]],
    ['a count', entry('a', { action: 'message:bulk-delete', targetType: 'channel', metadata: { count: IMG } }), [`Количество${IMG}`]],
    ['a reason', entry('a', { reason: LINK }), [`Причина${LINK}`]],
  ])('draws hostile metadata as text: %s', async (_name, item, texts) => {
    showLog([item]);
    await act(async () => undefined);
    const row = document.querySelector('.audit-entry') as HTMLElement;
    fireEvent.click(row.querySelector('.audit-line') as HTMLElement);
    for (const text of texts) expect(row.textContent).toContain(text);
    expect(row.querySelector('img, a, script, [onerror], [href]')).toBeNull();
  });
});
