// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../../services/bridge/fakeShellForTests';
import type { UpdateOffer } from './checkForUpdate';

// Each case loads the update modules afresh, which takes a while on a loaded machine.
vi.setConfig({ testTimeout: 60_000 });

let shell: FakeShell;

beforeEach(() => {
  // Installing is allowed once per page, so every case starts a fresh one.
  vi.resetModules();
  shell = installFakeShell();
  shell.reply('plugin:process|restart', { value: null });
  // The start-up check stays unanswered, so it never replaces the offer the case sets.
  shell.reply('managed_update_check', () => new Promise(() => undefined));
  vi.useFakeTimers();
});

afterEach(() => {
  cleanup();
  shell.remove();
  vi.useRealTimers();
});

describe('an unsent draft before the relaunch', () => {
  it.each([
    ['at once', false],
    ['after the call', true],
  ])('keeps the update waiting %s until the text is gone', async (_, inCall) => {
    const [{ useApp }, { useVoice }, { useUpdateFinding }, { UpdateManager }] = await Promise.all([
      import('../../store'),
      import('../../store/voice'),
      import('./updateCheck'),
      import('./UpdateManager'),
    ]);
    const installs: string[] = [];
    const offer: UpdateOffer = {
      version: '0.9.0',
      body: '',
      nativePhase: 'ready',
      receivedBytes: null,
      totalBytes: null,
      download: async () => undefined,
      install: async () => void installs.push('install'),
    };
    useApp.setState({ drafts: { general: 'почти дописал' } });
    useVoice.setState({ connected: inCall });
    useUpdateFinding.setState({ finding: { вид: 'обновлятор', offer } });
    render(<UpdateManager />);
    fireEvent.click(screen.getByRole('button', { name: 'Обновление QUORIN' }));
    fireEvent.click(screen.getByText('Перезапустить'));
    if (inCall) {
      fireEvent.click(screen.getByText('После звонка'));
      await act(async () => useVoice.setState({ connected: false }));
    }
    expect(screen.getByText('Сначала отправьте или уберите неотправленный текст в чате.')).toBeTruthy();
    expect(installs).toEqual([]);
    await act(async () => useApp.setState({ drafts: { general: '  ' } }));
    expect(screen.getByText('Обновление готово. Перезапустите QUORIN, чтобы установить.')).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByText('Перезапустить')));
    expect(installs).toEqual(['install']);
  });
});
