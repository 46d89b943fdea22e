// @vitest-environment jsdom
import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { UpdateOffer } from './checkForUpdate';
import { freshUpdatePageEachCase } from './freshUpdatePageForTests';

freshUpdatePageEachCase();

async function showOffer(offer: UpdateOffer) {
  const [{ useUpdateFinding }, { UpdateManager }] = await Promise.all([import('./updateCheck'), import('./UpdateManager')]);
  useUpdateFinding.setState({ finding: { вид: 'обновлятор', offer } });
  render(<UpdateManager />);
  fireEvent.click(screen.getByRole('button', { name: /^Обновление QUORIN/ }));
}

const offerOf = (installs: string[], change: Partial<UpdateOffer>): UpdateOffer => ({
  version: '0.9.0',
  body: '',
  nativePhase: 'idle',
  receivedBytes: null,
  totalBytes: null,
  download: async () => undefined,
  install: async () => void installs.push('install'),
  ...change,
});

describe('the update workspace', () => {
  it('shows a held download, waits after "Установить позже", and installs on the user\'s word', async () => {
    const installs: string[] = [];
    let push: (event: unknown) => void = () => undefined;
    let finish: () => void = () => undefined;
    const download = (onEvent: (event: unknown) => void) =>
      new Promise<void>((done) => {
        push = onEvent;
        finish = done;
      });
    await showOffer(offerOf(installs, { download }));
    fireEvent.click(screen.getByText('Обновить'));
    act(() => {
      push({ event: 'Started', data: { contentLength: 10_485_760 } });
      push({ event: 'Progress', data: { chunkLength: 1_572_864 } });
    });
    fireEvent.click(screen.getByText('Состояние обновления'));
    const workspace = screen.getByRole('dialog', { name: 'Обновление QUORIN' });
    expect(workspace.textContent).toContain('Обновляем QUORIN');
    expect(workspace.textContent).toContain('Версия 0.9.0');
    expect(workspace.textContent).toContain('1,5 МБ из 10 МБ');
    fireEvent.click(screen.getByText('Установить позже'));
    await act(async () => {
      push({ event: 'Finished' });
      finish();
    });
    expect(installs).toEqual([]);
    fireEvent.click(screen.getByRole('button', { name: 'Обновление QUORIN' }));
    expect(screen.getByText('Обновление готово. Перезапустите QUORIN, чтобы установить.')).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByText('Перезапустить')));
    expect(installs).toEqual(['install']);
  });

  it('after a failed download offers another try and the installer', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    await showOffer(offerOf([], { download: async () => Promise.reject(new Error('сеть')) }));
    await act(async () => fireEvent.click(screen.getByText('Обновить')));
    expect(screen.getByRole('button', { name: 'Ошибка обновления' })).toBeTruthy();
    expect(screen.getByText('Обновление не установилось. Попробуйте ещё раз или скачайте установщик.')).toBeTruthy();
    expect(screen.getByText('Ещё раз')).toBeTruthy();
    expect(screen.getByText('Скачать установщик').getAttribute('href')).toBe('/download');
    warn.mockRestore();
  });

  it('asks the updater where an unconfirmed install stands, and offers the install once it is ready', async () => {
    const installs: string[] = [];
    await showOffer(offerOf(installs, { nativePhase: 'install-unknown', observe: async (onProgress) => (onProgress(5, 5), 'ready') }));
    expect(screen.queryByText('Перезапустить')).toBeNull();
    fireEvent.click(screen.getByText('Состояние обновления'));
    expect(screen.getByText('Проверим результат установки')).toBeTruthy();
    expect(screen.queryByText('Установить и перезапустить')).toBeNull();
    await act(async () => fireEvent.click(screen.getByText('Проверить состояние')));
    expect(screen.getByText('Обновление готово')).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByText('Установить и перезапустить')));
    expect(installs).toEqual(['install']);
  });

  it('opens on the unsent text when the install has to wait for it', async () => {
    const installs: string[] = [];
    const { useApp } = await import('../../store');
    useApp.setState({ drafts: { general: 'почти дописал' } });
    await showOffer(offerOf(installs, { nativePhase: 'ready' }));
    fireEvent.click(screen.getByText('Перезапустить'));
    const workspace = screen.getByRole('dialog', { name: 'Обновление QUORIN' });
    expect(workspace.textContent).toContain('Сначала отправьте сообщение');
    expect(workspace.textContent).toContain('Подпись обновления проверена');
    await act(async () => fireEvent.click(screen.getByText('Установить и перезапустить')));
    expect(installs).toEqual([]);
    useApp.setState({ drafts: {} });
  });
});
