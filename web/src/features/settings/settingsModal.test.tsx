import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../../services/bridge/fakeShellForTests';
import { markOverlayBridgeFailed, useOverlayBridge } from '../../services/desktop/overlayBridge';
import { forgetShellVersion } from '../../services/gateway/gatewayAddress';
import type { SessionUser } from '../../services/session/meRecord';
import { useApp } from '../../store';
import SettingsModal, { OVERLAY_STOPPED, OVERLAY_WINDOWS_ONLY } from './SettingsModal';

const USER: SessionUser = { steamId64: 'u1', name: 'Аня', avatar: null, status: 'online', provider: 'local' };
const WINDOWS = 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) Chrome/120.0';
let shell: FakeShell | null = null;

beforeEach(() => {
  vi.stubGlobal('matchMedia', () => ({ matches: false, addEventListener: () => undefined, removeEventListener: () => undefined }));
});
afterEach(() => {
  cleanup();
  shell?.remove();
  shell = null;
  useOverlayBridge.setState({ overlayBridgeFailed: false });
  forgetShellVersion();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const railLabels = () => [...document.querySelectorAll('.settings-rail-tabs .settings-rail-label')].map((label) => label.textContent);

async function show(section: string) {
  render(<SettingsModal user={USER} section={section} nonce={1} onClose={() => undefined} />);
  await act(async () => undefined);
}

describe('the settings window in the shell', () => {
  it.each([['Windows', WINDOWS], ['Linux', 'Mozilla/5.0 (X11; Linux x86_64) Chrome/120.0']])('in the program on %s lists the overlay until its bridge fails, then says why the section is gone', async (_system, agent) => {
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(agent);
    shell = installFakeShell();
    await show('overlay');
    expect(railLabels()).toContain('Оверлей в играх');
    act(() => markOverlayBridgeFailed());
    expect(railLabels()).not.toContain('Оверлей в играх');
    expect(screen.getByText(OVERLAY_STOPPED)).toBeTruthy();
  });

  it('in a browser has no overlay and says it works only in the program', async () => {
    await show('overlay');
    expect(railLabels()).not.toContain('Оверлей в играх');
    expect(screen.getByText(OVERLAY_WINDOWS_ONLY)).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Показать журнал' })).toBeNull();
  });

  it.each([
    [{ refusal: 'Нет доступа · C:\\Users\\аня\\logs' }, 'Папка журнала не открылась. Она лежит здесь: C:\\Users\\аня\\logs'],
    [{ refusal: 'слишком часто' }, null],
    [{ value: null }, null],
  ])('"Показать журнал" asks the shell to open the log folder (%j)', async (reply, toast) => {
    shell = installFakeShell({ replies: { open_logs_dir: reply, 'plugin:app|version': { value: '1.2.3' } } });
    useApp.setState({ toasts: [] });
    await show('account');
    expect(await screen.findByText(/^Версия 1\.2\.3 · /)).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Показать журнал' }));
    await act(async () => undefined);
    expect(shell.calls.map((call) => call.command)).toContain('open_logs_dir');
    const shown = useApp.getState().toasts.filter((item) => item.authorName === 'Журнал приложения');
    expect(shown.map((item) => item.preview)).toEqual(toast ? [toast] : []);
  });
});
