// @vitest-environment jsdom
import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { UpdateOffer } from './checkForUpdate';
import { freshUpdatePageEachCase } from './freshUpdatePageForTests';

freshUpdatePageEachCase();

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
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
