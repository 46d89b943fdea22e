// @vitest-environment jsdom
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { connectMedia, type CallSounds } from '../core/mediaLink';
import { showSystemNotice } from '../core/systemNotice';
import { loadWireValidation } from '../../shared/wireValidation';
import { useSession } from '../../services/session/useSession';
import { installFrameHandlers, onEvent } from '../session/frames';
import { app, initialAppState, useApp } from '../core/useApp';

installFrameHandlers();

vi.mock('../core/systemNotice', () => ({ showSystemNotice: vi.fn() }));
const notices = vi.mocked(showSystemNotice);
const messageSound = vi.fn();

const signIn = (isAdmin: boolean, status = 'online') => useSession.setState({ status: 'in', user: { steamId64: '76561198000000001', name: 'Алиса', avatar: null, status, isAdmin } as never });

beforeAll(async () => {
  await loadWireValidation();
  connectMedia('звуки', { message: messageSound } as unknown as CallSounds);
});

beforeEach(() => {
  useApp.setState({ ...initialAppState(), adminAttention: { reports: 1, support: 1, appeals: 7 } });
  signIn(true);
  notices.mockClear();
  messageSound.mockClear();
});

describe('staff alarms', () => {
  it.each([
    [{ строки: ['a', 'b'] }, ['a; b']],
    [{ строки: [1, 'x'] }, ['x']],
    [{ строки: [] }, []],
    [{ строки: [2, null] }, []],
  ])('a defence alarm %j raises %j', (d, toasts) => {
    onEvent({ t: 'admin:defence-alarm', d });
    expect(app().toasts.map((toast) => toast.preview)).toEqual(toasts);
  });

  it.each([
    [{ reports: 4, support: 2 }, { reports: 4, support: 2, appeals: 7 }],
    [{ reports: -3, support: 'x', appeals: 2 }, { reports: 0, support: 0, appeals: 2 }],
    [{ reports: '5', support: 0, appeals: null }, { reports: 5, support: 0, appeals: 7 }],
  ])('attention %j reads as %j', (d, counts) => {
    onEvent({ t: 'admin:attention', d });
    expect(app().adminAttention).toEqual(counts);
  });

  it('a support touch names the ticket and counts up; an alert toasts once per item', () => {
    onEvent({ t: 'admin:attention', d: { reports: 0, support: 1, kind: 'support', itemId: 't1', alert: true } });
    onEvent({ t: 'admin:attention', d: { reports: 0, support: 1, kind: 'support', itemId: 't1', alert: true } });
    expect(app().тронутоОбращение).toEqual({ id: 't1', n: 2 });
    expect(app().toasts.map((toast) => [toast.id, toast.authorName])).toEqual([['admin-support-t1', 'Новое обращение']]);
  });

  it('is ignored by a page whose person is not an operator', () => {
    signIn(false);
    onEvent({ t: 'admin:defence-alarm', d: { строки: ['x'] } });
    onEvent({ t: 'admin:attention', d: { reports: 9, support: 9, kind: 'report', itemId: 'r', alert: true } });
    expect([app().toasts, app().adminAttention]).toEqual([[], { reports: 1, support: 1, appeals: 7 }]);
  });

  it.each([
    ['a report', 'online', { kind: 'report', itemId: 'r1', alert: true }, [['Поступила новая жалоба на пользовательский контент.', 'admin-report-r1']]],
    ['a ticket without its number', 'online', { kind: 'support', alert: true }, [['В поддержку пришло новое обращение или сообщение.', 'admin-support-new']]],
    ['an alert in do-not-disturb', 'dnd', { kind: 'report', itemId: 'r1', alert: true }, []],
    ['counters without an alert', 'online', { kind: 'report', itemId: 'r1' }, []],
  ])('%s gives system notifications %j', async (_, status, d, shown) => {
    signIn(true, status);
    onEvent({ t: 'admin:attention', d: { reports: 1, support: 1, ...d } });
    expect(notices.mock.calls.map(([title, body, options]) => [title, body, options.tag, options.url])).toEqual(shown.map(([body, tag]) => ['QUORIN Админка', body, tag, '/?admin=1']));
    // The sound goes with the notification, in the same guarded step.
    if (shown.length > 0) await vi.waitFor(() => expect(messageSound).toHaveBeenCalledTimes(1));
  });

  it('a click on the staff notification opens the console', () => {
    onEvent({ t: 'admin:attention', d: { reports: 1, support: 0, kind: 'report', itemId: 'r1', alert: true } });
    notices.mock.calls[0][2].onClick?.();
    expect(app().view).toBe('admin');
  });
});
