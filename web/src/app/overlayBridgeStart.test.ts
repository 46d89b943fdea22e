// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell } from '../services/bridge/fakeShellForTests';
import { useOverlayBridge } from '../services/desktop/overlayBridge';
import { useSession } from '../services/session/useSession';
import { startOverlayBridgeOnSignIn } from './overlayBridgeStart';

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

afterEach(() => {
  window.__fakeShell?.remove();
  useSession.setState({ status: 'loading' });
  useOverlayBridge.setState({ overlayBridgeFailed: false });
});

describe('the overlay bridge start', () => {
  it('starts the bridge once, at the first sign-in, in the main window only', async () => {
    const start = vi.fn(() => () => undefined);
    const load = vi.fn(() => Promise.resolve({ запуститьМостОверлея: start }));
    const other = installFakeShell({ label: 'screen-viewer' });
    startOverlayBridgeOnSignIn(load);
    other.remove();
    installFakeShell();
    useSession.setState({ status: 'out' });
    startOverlayBridgeOnSignIn(load);
    expect(load).not.toHaveBeenCalled();
    for (const status of ['in', 'out', 'in'] as const) useSession.setState({ status });
    await settle();
    expect(load).toHaveBeenCalledTimes(1);
    expect(start).toHaveBeenCalledTimes(1);
  });

  it('marks the overlay unavailable when the bridge does not load', async () => {
    installFakeShell();
    useSession.setState({ status: 'in' });
    startOverlayBridgeOnSignIn(() => Promise.reject(new Error('chunk failed')));
    await settle();
    expect(useOverlayBridge.getState().overlayBridgeFailed).toBe(true);
  });
});
