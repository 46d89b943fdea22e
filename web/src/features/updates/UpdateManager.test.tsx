// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeShell, type FakeShell } from '../../services/bridge/fakeShellForTests';
import { useVoice } from '../../store/voice';
import type { UpdateOffer } from './checkForUpdate';
import { useUpdateFinding } from './updateCheck';
import { UpdateManager } from './UpdateManager';

let shell: FakeShell;
const readyOffer = (installs: string[]): UpdateOffer => ({
  version: '0.9.0',
  body: 'Быстрее.',
  nativePhase: 'ready',
  receivedBytes: null,
  totalBytes: null,
  download: async () => undefined,
  install: async () => {
    installs.push('install');
  },
});

beforeEach(() => {
  shell = installFakeShell();
  shell.reply('plugin:process|restart', { value: null });
});

afterEach(() => {
  cleanup();
  shell.remove();
  useVoice.setState({ connected: false });
  useUpdateFinding.setState({ finding: { вид: 'нет' }, hidden: false });
});

const openBanner = () => fireEvent.click(screen.getByRole('button', { name: 'Обновление QUORIN' }));

describe('the update banner', () => {
  it('names the manifest version for a manual update', () => {
    useUpdateFinding.setState({ finding: { вид: 'вручную', manifest: { version: '0.9.0', notes: '', url: '/download' } } });
    render(<UpdateManager />);
    openBanner();
    expect(screen.getByText('Нужно обновить QUORIN до 0.9.0')).toBeTruthy();
    expect(screen.getByText('Автообновление появится после этой установки')).toBeTruthy();
    expect(screen.getByText('Скачать').getAttribute('href')).toBe('/download');
  });

  it('opens the offer\'s notes in the what\'s-new dialog, bullets as a list', () => {
    const offer = { ...readyOffer([]), body: 'Главное:\n\n- быстрее\n- тише' };
    useUpdateFinding.setState({ finding: { вид: 'обновлятор', offer } });
    render(<UpdateManager />);
    openBanner();
    fireEvent.click(screen.getByText('Подробнее'));
    const dialog = screen.getByRole('dialog', { name: 'Что нового' });
    expect(dialog.textContent).toContain('QUORIN 0.9.0');
    expect(screen.getByText('Главное:').tagName).toBe('P');
    expect([...dialog.querySelectorAll('li')].map((item) => item.textContent)).toEqual(['быстрее', 'тише']);
  });

  it('asks before restarting during a call, and installs after the call when told to wait', async () => {
    const installs: string[] = [];
    useVoice.setState({ connected: true });
    useUpdateFinding.setState({ finding: { вид: 'обновлятор', offer: readyOffer(installs) } });
    render(<UpdateManager />);
    openBanner();
    expect(screen.getByText('Готово обновление QUORIN 0.9.0')).toBeTruthy();
    fireEvent.click(screen.getByText('Перезапустить'));
    expect(screen.getByText('Обновить QUORIN сейчас?')).toBeTruthy();
    expect(installs).toEqual([]);
    fireEvent.click(screen.getByText('После звонка'));
    expect(screen.getByText('Скачано — перезапустим, когда закончится звонок')).toBeTruthy();
    await act(async () => useVoice.setState({ connected: false }));
    expect(installs).toEqual(['install']);
    expect(shell.calls.map((call) => call.command)).toContain('plugin:process|restart');
  });
});
