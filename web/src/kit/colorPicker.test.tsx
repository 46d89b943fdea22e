import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ColorPicker } from './ColorPicker';

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

function open(props: Partial<Parameters<typeof ColorPicker>[0]> = {}) {
  const handlers = { onPreview: vi.fn(), onCommit: vi.fn(), onClose: vi.fn() };
  render(<ColorPicker at={{ x: 10, y: 10 }} value="#f0a45c" {...handlers} {...props} />);
  return handlers;
}

describe('colour picker', () => {
  it('"ABCDEF" previews "#abcdef" and commits on Enter; "abc" changes nothing', () => {
    const { onPreview, onCommit } = open();
    const code = screen.getByRole('textbox', { name: 'Код цвета' });
    fireEvent.change(code, { target: { value: 'abc' } });
    expect(onPreview).not.toHaveBeenCalled();
    fireEvent.change(code, { target: { value: 'ABCDEF' } });
    expect(onPreview).toHaveBeenLastCalledWith('#abcdef');
    fireEvent.keyDown(code, { key: 'Enter' });
    expect(onCommit).toHaveBeenLastCalledWith('#abcdef');
  });

  it('keys move brightness by 0.02 and the hue by 6°, 30° with Shift, committing at once', () => {
    const { onCommit } = open({ value: '#808080' });
    fireEvent.keyDown(screen.getByRole('slider', { name: 'Насыщенность и яркость' }), { key: 'ArrowUp' });
    expect(onCommit).toHaveBeenLastCalledWith('#858585');
    fireEvent.keyDown(screen.getByRole('slider', { name: 'Тон' }), { key: 'ArrowRight', shiftKey: true });
    expect(screen.getByRole('slider', { name: 'Тон' }).getAttribute('aria-valuenow')).toBe('30');
  });

  it('an invalid start begins from the default, and suggestions apply and commit', () => {
    const { onCommit } = open({ value: 'red', фоны: true, recent: ['#123456'] });
    expect((screen.getByRole('textbox', { name: 'Код цвета' }) as HTMLInputElement).value).toBe('#f0a45c');
    fireEvent.click(screen.getByRole('button', { name: 'Небо #1597e5' }));
    fireEvent.click(screen.getByRole('button', { name: '#123456' }));
    expect(onCommit.mock.calls).toEqual([['#1597e5'], ['#123456']]);
  });

  it('without a screen eyedropper it samples the picture, and a transparent pixel picks nothing', async () => {
    let pixel = [0, 0, 0, 0];
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue({
      clearRect: () => undefined,
      drawImage: () => undefined,
      getImageData: () => ({ data: pixel }),
    } as unknown as CanvasRenderingContext2D);
    class LoadingImage {
      naturalWidth = 400;
      naturalHeight = 100;
      crossOrigin = '';
      decoding = '';
      onload: (() => void) | null = null;
      onerror: (() => void) | null = null;
      set src(_: string) {
        queueMicrotask(() => this.onload?.());
      }
    }
    vi.stubGlobal('Image', LoadingImage);
    const { onCommit } = open({ картинка: '/uploads/a.webp' });
    fireEvent.click(screen.getByRole('button', { name: 'Пипетка: взять цвет с картинки профиля' }));
    expect(screen.getByText('Загрузка картинки…')).toBeTruthy();
    await act(async () => undefined);
    const sample = screen.getByLabelText(/^Картинка профиля/);
    fireEvent.click(sample, { clientX: 5, clientY: 5 });
    expect(onCommit).not.toHaveBeenCalled();
    pixel = [255, 0, 0, 255];
    fireEvent.click(sample, { clientX: 5, clientY: 5 });
    expect(onCommit).toHaveBeenLastCalledWith('#ff0000');
  });

  it('Escape and a press outside close it', () => {
    const { onClose } = open();
    fireEvent.keyDown(document, { key: 'Escape' });
    fireEvent.mouseDown(document.body);
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});
