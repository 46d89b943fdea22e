// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';

const operator = (steamId64: string, isAdmin = true) => ({ status: 'in' as const, user: { steamId64, name: 'Оператор', avatar: null, status: 'online', isAdmin } as never });

describe('console drafts', () => {
  it('are kept for the operator signed in before the console loaded, and emptied for another account', async () => {
    vi.resetModules();
    const { useSession } = await import('../../services/session/useSession');
    useSession.setState(operator('76561198000000001'));
    const drafts = await import('./consoleDrafts');
    drafts.changeDraft('limits', (draft) => ({ ...draft, values: { a: '1' } }));
    expect(drafts.useConsoleDrafts.getState().drafts.limits?.values).toEqual({ a: '1' });
    useSession.setState(operator('76561198000000002'));
    expect(drafts.useConsoleDrafts.getState().drafts).toEqual({});
    useSession.setState(operator('76561198000000002', false));
    drafts.changeDraft('limits', (draft) => ({ ...draft, values: { a: '2' } }));
    expect(drafts.useConsoleDrafts.getState().drafts).toEqual({});
  });

  it('ask before the page is left while any of them holds something, an unknown outcome included', async () => {
    vi.resetModules();
    const { useSession } = await import('../../services/session/useSession');
    useSession.setState(operator('76561198000000001'));
    const drafts = await import('./consoleDrafts');
    const asked = () => {
      const event = new Event('beforeunload', { cancelable: true });
      window.dispatchEvent(event);
      return event.defaultPrevented;
    };
    drafts.changeDraft('runtime', (draft) => ({ ...draft, unknown: true }));
    expect(asked()).toBe(true);
    drafts.changeDraft('runtime', () => drafts.EMPTY_DRAFT);
    expect(asked()).toBe(false);
  });
});
