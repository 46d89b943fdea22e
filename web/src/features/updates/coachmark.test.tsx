// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../../services/bridge/fakeShellForTests';
import { useSession } from '../../services/session/useSession';
import { useVoice } from '../../store/voice';
import type { UpdateOffer } from './checkForUpdate';
import { COACHMARK_AGAIN, COACHMARK_FIRST, coachmarkDue, coachmarkKey, REMIND_AFTER_MS } from './coachmark';
import { useUpdateFinding } from './updateCheck';
import { UpdateManager } from './UpdateManager';

const KEY = 'quoval_update_coachmark:0.9.0';
const NOW = 1_800_000_000_000;
let shell: FakeShell;

const offer: UpdateOffer = { version: '0.9.0', body: '', nativePhase: 'idle', receivedBytes: null, totalBytes: null, download: async () => undefined, install: async () => undefined };

beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
  shell = installFakeShell();
  localStorage.clear();
  useSession.setState({ status: 'in' } as never);
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockReturnValue({ width: 24, height: 24, top: 4, left: 900, bottom: 28, right: 924 } as DOMRect);
});

afterEach(() => {
  cleanup();
  shell.remove();
  useSession.setState({ status: 'loading' } as never);
  useVoice.setState({ connected: false });
  useUpdateFinding.setState({ finding: { вид: 'нет' }, hidden: false });
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('the key and the record of the hint', () => {
  it.each([
    ['0.9.0', KEY],
    [' 1.2.3-beta+7 ', 'quoval_update_coachmark:1.2.3-beta+7'],
    ['1.2', null],
    ['v1.2.3', null],
    [`1.2.3-${'a'.repeat(80)}`, null],
  ])('%j gets the key %j', (version, key) => {
    expect(coachmarkKey(version)).toBe(key);
  });

  it.each<[string, string | null, string | null, boolean]>([
    ['no record', null, COACHMARK_FIRST, false],
    ['a record under a day old', JSON.stringify({ at: NOW - REMIND_AFTER_MS + 1 }), null, false],
    ['a record a day old', JSON.stringify({ at: NOW - REMIND_AFTER_MS }), COACHMARK_AGAIN, false],
    ['a record from the future', JSON.stringify({ at: NOW + 1 }), null, true],
    ['a record without a time', JSON.stringify({}), null, true],
    ['an unreadable record', '{', null, true],
  ])('%s', (_name, stored, due, rewritten) => {
    if (stored !== null) localStorage.setItem(KEY, stored);
    expect(coachmarkDue(localStorage, KEY, NOW)).toBe(due);
    expect(localStorage.getItem(KEY) === JSON.stringify({ at: NOW })).toBe(rewritten);
  });
});

describe('the hint beside the update button', () => {
  it('opens by itself 600 ms after the banner appears, once, and "Понятно" closes it', async () => {
    render(<UpdateManager />);
    // The page's own check finds nothing in this shell; the offer comes after it.
    await act(async () => vi.advanceTimersByTimeAsync(0));
    act(() => useUpdateFinding.setState({ finding: { вид: 'обновлятор', offer } }));
    await act(async () => vi.advanceTimersByTimeAsync(599));
    expect(screen.queryByText(COACHMARK_FIRST)).toBeNull();
    await act(async () => vi.advanceTimersByTimeAsync(1));
    expect(screen.getByText(COACHMARK_FIRST)).toBeTruthy();
    expect(JSON.parse(localStorage.getItem(KEY) ?? 'null')).toEqual({ at: NOW + 600 });
    fireEvent.click(screen.getByText('Понятно'));
    expect(screen.queryByText(COACHMARK_FIRST)).toBeNull();
    fireEvent.focus(window);
    expect(screen.queryByText(COACHMARK_FIRST)).toBeNull();
  });

  it('waits out a call and shows the reminder on the first look after it', async () => {
    localStorage.setItem(KEY, JSON.stringify({ at: NOW - REMIND_AFTER_MS }));
    useVoice.setState({ connected: true });
    useUpdateFinding.setState({ finding: { вид: 'обновлятор', offer } });
    render(<UpdateManager />);
    await act(async () => vi.advanceTimersByTimeAsync(600));
    expect(screen.queryByText(COACHMARK_AGAIN)).toBeNull();
    useVoice.setState({ connected: false });
    act(() => void fireEvent.mouseUp(window));
    expect(screen.getByText(COACHMARK_AGAIN)).toBeTruthy();
  });

  it('stays closed while a text field has the focus, and a click on the button counts as seen', async () => {
    const field = document.body.appendChild(document.createElement('textarea'));
    field.focus();
    useUpdateFinding.setState({ finding: { вид: 'обновлятор', offer } });
    render(<UpdateManager />);
    await act(async () => vi.advanceTimersByTimeAsync(600));
    expect(screen.queryByText(COACHMARK_FIRST)).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Обновление QUORIN' }));
    expect(JSON.parse(localStorage.getItem(KEY) ?? 'null')).toEqual({ at: NOW + 600 });
    field.remove();
  });
});
