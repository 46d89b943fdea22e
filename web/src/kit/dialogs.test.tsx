import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useSession } from '../services/session/useSession';
import { ConfirmDialog, ConfirmHost, promptDialog } from './confirm';
import { Modal } from './Modal';

beforeEach(() => {
  vi.useFakeTimers();
  document.documentElement.setAttribute('data-меньше-движения', '1');
  useSession.setState({ user: { steamId64: '76561198000000001', name: 'Алиса', avatar: null, status: 'online' }, status: 'in' });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  document.documentElement.removeAttribute('data-меньше-движения');
});

const escape = () => act(() => void fireEvent.keyDown(document, { key: 'Escape' }));

function Two({ canClose = () => true }: { canClose?: () => boolean }) {
  const [outer, setOuter] = useState(true);
  const [inner, setInner] = useState(true);
  return (
    <>
      {outer ? (
        <Modal title="Внешнее" onClose={() => setOuter(false)}>
          <p>внешнее</p>
        </Modal>
      ) : null}
      {inner ? (
        <Modal title="Внутреннее" onClose={() => setInner(false)} можноЗакрыть={canClose}>
          <input aria-label="поле" />
        </Modal>
      ) : null}
    </>
  );
}

describe('modals', () => {
  it('Escape closes only the top one, the next Escape the other', () => {
    render(<Two />);
    escape();
    expect(screen.queryByRole('dialog', { name: 'Внутреннее' })).toBeNull();
    expect(screen.getByRole('dialog', { name: 'Внешнее' })).toBeTruthy();
    escape();
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('a modal that may not close ignores Escape, the scrim and its close button', () => {
    render(<Two canClose={() => false} />);
    const dialog = screen.getByRole('dialog', { name: 'Внутреннее' });
    escape();
    act(() => void fireEvent.mouseDown(dialog.parentElement as Element));
    act(() => void fireEvent.click(dialog.querySelector('.modal-close') as Element));
    expect(screen.getByRole('dialog', { name: 'Внутреннее' })).toBeTruthy();
    expect(screen.getByRole('dialog', { name: 'Внешнее' })).toBeTruthy();
  });

  it('focuses the first field, and closes after the animation without reduced motion', () => {
    document.documentElement.removeAttribute('data-меньше-движения');
    const onClose = vi.fn();
    render(
      <Modal title="Окно" onClose={onClose}>
        <input aria-label="имя" />
      </Modal>,
    );
    expect(document.activeElement).toBe(screen.getByLabelText('имя'));
    escape();
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByRole('dialog').hasAttribute('data-closing')).toBe(true);
    act(() => void vi.advanceTimersByTime(200));
    expect(onClose).toHaveBeenCalledOnce();
  });
});

describe('confirmations', () => {
  it('an open one resolves false on sign-out, and focus returns to its opener', async () => {
    render(
      <>
        <button type="button">Удалить</button>
        <ConfirmHost />
      </>,
    );
    const opener = screen.getByRole('button', { name: 'Удалить' });
    opener.focus();
    let answer: Promise<boolean> | null = null;
    act(() => void (answer = ConfirmDialog({ title: 'Удалить сервер?', danger: true, confirmLabel: 'Удалить' })));
    const dialog = screen.getByRole('alertdialog', { name: 'Удалить сервер?' });
    expect(dialog.contains(document.activeElement) && document.activeElement?.textContent).toBe('Удалить');
    act(() => useSession.setState({ user: null, status: 'out' }));
    await expect(answer).resolves.toBe(false);
    expect(screen.queryByRole('alertdialog')).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it('Enter confirms, a newer request answers the older one with no, and a prompt of spaces cannot be sent', async () => {
    render(<ConfirmHost />);
    let first: Promise<boolean> | null = null;
    let second: Promise<boolean> | null = null;
    act(() => void (first = ConfirmDialog({ title: 'Первый' })));
    act(() => void (second = ConfirmDialog({ title: 'Второй' })));
    await expect(first).resolves.toBe(false);
    act(() => void fireEvent.keyDown(screen.getByRole('alertdialog', { name: 'Второй' }), { key: 'Enter' }));
    await expect(second).resolves.toBe(true);

    let named: Promise<string | null> | null = null;
    act(() => void (named = promptDialog({ title: 'Название', input: { value: '   ' } })));
    expect((screen.getByRole('button', { name: 'ОК' }) as HTMLButtonElement).disabled).toBe(true);
    act(() => void fireEvent.change(screen.getByRole('textbox'), { target: { value: 'Клуб' } }));
    act(() => void fireEvent.click(screen.getByRole('button', { name: 'ОК' })));
    await expect(named).resolves.toBe('Клуб');
    let dropped: Promise<string | null> | null = null;
    act(() => void (dropped = promptDialog({ title: 'Ещё', input: {} })));
    escape();
    await expect(dropped).resolves.toBeNull();
  });
});
