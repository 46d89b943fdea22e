// A fresh page for each case of the update manager: its modules loaded anew (an install starts at
// most once per page) and a fake shell that relaunches, whose start-up check stays unanswered so
// that it never replaces the offer a case sets.
import { cleanup } from '@testing-library/react';
import { afterEach, beforeEach, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../../services/bridge/fakeShellForTests';

export function freshUpdatePageEachCase(): void {
  // Loading the modules afresh takes a while on a loaded machine.
  vi.setConfig({ testTimeout: 60_000 });
  let shell: FakeShell;
  beforeEach(() => {
    vi.resetModules();
    shell = installFakeShell();
    shell.reply('plugin:process|restart', { value: null });
    shell.reply('managed_update_check', () => new Promise(() => undefined));
  });
  afterEach(() => {
    cleanup();
    shell.remove();
  });
}
