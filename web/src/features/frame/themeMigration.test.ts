import { describe, expect, it, vi } from 'vitest';
import { useSession } from '../../services/session/useSession';
import { rest, setupRestStub } from '../../store/core/restStubForTests';
import { resetSettingsSync } from '../../store/session/settingsSync';
import { migrateTheme } from './startDuties';

setupRestStub();

describe('theme migration', () => {
  it.each([
    [{}, true],
    [{ themeEpoch: 0 }, true],
    [{ themeEpoch: 1, theme: 'light' }, false],
  ])('settings %o save the ash theme once: %s', async (settings, saves) => {
    resetSettingsSync();
    rest.answer = () => ({ status: 204 });
    useSession.setState({ user: { ...useSession.getState().user!, settings } });
    migrateTheme();
    await vi.advanceTimersByTimeAsync(5000);
    const patches = rest.fetches.filter((fetch) => fetch.url.endsWith('/api/me/settings') && fetch.method === 'PATCH');
    expect(patches.map((patch) => patch.body)).toEqual(saves ? [{ theme: 'ash', themeEpoch: 1 }] : []);
    expect(useSession.getState().user?.settings).toMatchObject(saves ? { theme: 'ash', themeEpoch: 1 } : settings);
  });
});
