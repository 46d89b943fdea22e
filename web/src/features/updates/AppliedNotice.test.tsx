// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../../services/bridge/fakeShellForTests';

// Each case loads the update modules afresh, which takes a while on a loaded machine.
vi.setConfig({ testTimeout: 60_000 });

let shell: FakeShell;

beforeEach(() => {
  vi.resetModules();
  vi.useFakeTimers();
  shell = installFakeShell();
});

afterEach(() => {
  cleanup();
  shell.remove();
  localStorage.clear();
  vi.useRealTimers();
});

async function start(seen: string | null) {
  if (seen !== null) localStorage.setItem('quoval_seen_version', seen);
  const { UpdateManager } = await import('./UpdateManager');
  return render(<UpdateManager />);
}

describe('after an update applied', () => {
  it('says so once, and shows what the running version brings', async () => {
    const { RUNNING_RELEASE } = await import('./releaseRecord');
    const view = await start('0.8.10');
    expect(screen.getByText(`Обновление ${RUNNING_RELEASE.version} уже применилось`)).toBeTruthy();
    expect(screen.getByText('Посмотрите, что изменилось в этой версии')).toBeTruthy();
    expect(localStorage.getItem('quoval_seen_version')).toBe(RUNNING_RELEASE.version);
    fireEvent.click(screen.getByText(`Что нового (${RUNNING_RELEASE.items.length})`));
    const dialog = screen.getByRole('dialog', { name: 'Что нового' });
    expect(dialog.textContent).toContain(`QUORIN ${RUNNING_RELEASE.version}`);
    expect(dialog.querySelectorAll('li')).toHaveLength(RUNNING_RELEASE.items.length);
    expect(screen.queryByText(/уже применилось/)).toBeNull();
    fireEvent.click(screen.getByText('Понятно'));
    expect(screen.queryByRole('dialog')).toBeNull();
    // A remount on the same page does not read its own write as a fresh update.
    view.unmount();
    const { UpdateManager } = await import('./UpdateManager');
    render(<UpdateManager />);
    expect(screen.queryByText(/уже применилось/)).toBeNull();
  });

  it('hides the notice after three minutes', async () => {
    await start('0.8.10');
    act(() => vi.advanceTimersByTime(179_999));
    expect(screen.queryByText(/уже применилось/)).not.toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.queryByText(/уже применилось/)).toBeNull();
    expect(screen.queryByRole('button')).toBeNull();
  });

  it.each([
    ['on the first start', null],
    ['when the version did not change', '0.8.52'],
  ])('shows nothing %s', async (_, seen) => {
    await start(seen);
    expect(screen.queryByRole('button')).toBeNull();
  });
});
