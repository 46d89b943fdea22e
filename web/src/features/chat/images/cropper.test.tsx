import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { AvatarCropper } from './AvatarCropper';
import { clampOffset, cropRect, fittedSize, frameSize, outputSize } from './cropGeometry';

afterEach(cleanup);

describe('crop geometry', () => {
  it.each([
    [1, 400, false, false, [340, 340]],
    [2, 400, false, false, [340, 170]],
    [0.5, 400, false, false, [170, 340]],
    [2, 200, false, false, [200, 100]],
    [2, 400, true, true, [400, 400]],
    [0.5, 400, true, false, [200, 400]],
  ])('aspect %d in a dialog of %d (whole offered %s, square %s) frames %j', (aspect, dialog, whole, square, [width, height]) => {
    expect(frameSize(aspect, dialog, whole, square)).toEqual({ width, height });
  });

  it('the picture covers the frame, or fits inside it when whole; a quarter turn swaps its sides', () => {
    const frame = { width: 340, height: 340 };
    expect(fittedSize({ width: 800, height: 400 }, 0, frame, false)).toEqual({ width: 680, height: 340 });
    expect(fittedSize({ width: 800, height: 400 }, 0, frame, true)).toEqual({ width: 340, height: 170 });
    expect(fittedSize({ width: 800, height: 400 }, 1, frame, false)).toEqual({ width: 340, height: 680 });
  });

  it('panning stops where the picture would uncover the frame', () => {
    const frame = { width: 340, height: 340 };
    const fitted = { width: 680, height: 340 };
    expect(clampOffset({ x: 500, y: 50 }, fitted, 1, frame)).toEqual({ x: 170, y: 0 });
    expect(clampOffset({ x: -900, y: -500 }, fitted, 2, frame)).toEqual({ x: -510, y: -170 });
  });

  it.each([
    [1, { x: 0, y: 0 }, { x: 0.25, y: 0, w: 0.5, h: 1 }],
    [1, { x: 170, y: 0 }, { x: 0, y: 0, w: 0.5, h: 1 }],
    [2, { x: 0, y: 0 }, { x: 0.375, y: 0.25, w: 0.25, h: 0.5 }],
  ])('at zoom %d and offset %j the frame holds %j of the picture', (zoom, offset, rect) => {
    const frame = { width: 340, height: 340 };
    const got = cropRect({ width: 800, height: 400 }, 0, frame, { width: 680, height: 340 }, zoom, offset, false);
    for (const key of ['x', 'y', 'w', 'h'] as const) expect(got[key]).toBeCloseTo(rect[key], 9);
  });

  it.each([
    ['whole, scaled to the output width', { whole: true, freeAspect: false, aspect: 1, outWidth: 1600 }, { width: 1600, height: 800 }],
    ['free 16:9', { whole: false, freeAspect: true, aspect: 16 / 9, outWidth: 1600 }, { width: 1600, height: 900 }],
    ['free and tall', { whole: false, freeAspect: true, aspect: 0.5, outWidth: 1600 }, { width: 800, height: 1600 }],
    ['a fixed square', { whole: false, freeAspect: false, aspect: 1, outWidth: 512 }, { width: 512, height: 512 }],
    ['wider than 2048', { whole: false, freeAspect: false, aspect: 1, outWidth: 3000 }, null],
    ['taller than 2048', { whole: false, freeAspect: false, aspect: 0.5, outWidth: 2000 }, null],
  ])('the result of %s', (_, options, size) => {
    expect(outputSize({ width: 3200, height: 1600 }, 0, { x: 0, y: 0, w: 1, h: 1 }, options)).toEqual(size);
  });
});

describe('the cropper dialog', () => {
  function open(props: Partial<Parameters<typeof AvatarCropper>[0]> = {}) {
    URL.createObjectURL = vi.fn(() => 'blob:picture');
    URL.revokeObjectURL = vi.fn();
    const onCancel = vi.fn();
    render(<AvatarCropper file={new File([new Uint8Array([1])], 'a.webp', { type: 'image/webp' })} onCropped={vi.fn()} onCancel={onCancel} {...props} />);
    const picture = document.querySelector<HTMLImageElement>('.cropper-frame img')!;
    Object.defineProperty(picture, 'naturalWidth', { value: 800 });
    Object.defineProperty(picture, 'naturalHeight', { value: 400 });
    fireEvent.load(picture);
    const frame = screen.getByRole('group', { name: /^(Область обрезки|Вся картинка): аватар$/ });
    return { picture, frame, onCancel };
  }
  const transform = (picture: HTMLImageElement) => picture.style.transform;

  it('arrows pan within the picture, "+" zooms, R turns and resets, Home resets', () => {
    const { picture, frame } = open();
    fireEvent.keyDown(frame, { key: 'ArrowLeft', shiftKey: true });
    expect(transform(picture)).toContain('translate(40px, 0px)');
    for (let i = 0; i < 10; i += 1) fireEvent.keyDown(frame, { key: 'ArrowLeft', shiftKey: true });
    expect(transform(picture)).toContain('translate(170px, 0px)');
    fireEvent.keyDown(frame, { key: '+' });
    expect(screen.getByRole('slider', { name: 'Масштаб' })).toHaveProperty('value', '1.1');
    fireEvent.keyDown(frame, { key: 'r' });
    expect(transform(picture)).toContain('translate(0px, 0px) rotate(90deg)');
    expect(screen.getByRole('slider', { name: 'Масштаб' })).toHaveProperty('value', '1');
    fireEvent.keyDown(frame, { key: 'ArrowUp' });
    fireEvent.keyDown(frame, { key: 'Home' });
    expect(transform(picture)).toContain('translate(0px, 0px)');
  });

  it('whole-picture mode fits the picture and does not pan; animated pictures do not turn', () => {
    const { picture, frame } = open({ allowFullImage: true, animatedOriginal: new File([], 'a.gif') });
    expect(screen.getByRole('radio', { name: 'Целиком' }).getAttribute('aria-checked')).toBe('true');
    fireEvent.keyDown(frame, { key: 'ArrowLeft' });
    expect(transform(picture)).toContain('translate(0px, 0px)');
    expect(screen.queryByRole('button', { name: 'Повернуть на 90°' })).toBeNull();
    fireEvent.click(screen.getByRole('radio', { name: 'Обрезать' }));
    fireEvent.keyDown(frame, { key: 'ArrowLeft' });
    expect(transform(picture)).toContain('translate(10px, 0px)');
  });

  it('free formats offer the given aspect once', () => {
    open({ freeAspect: true, aspect: 1 });
    expect(screen.getAllByRole('radio').map((radio) => radio.textContent)).toEqual(['Исходный', '4:3', '16:9']);
  });

  it('preserve mode adds the picture as it is; a picture that cannot be read says so', () => {
    URL.createObjectURL = vi.fn(() => 'blob:picture');
    URL.revokeObjectURL = vi.fn();
    render(<AvatarCropper file={new File([new Uint8Array([1])], 'a.png', { type: 'image/png' })} preserveOnly title="Баннер" onCropped={vi.fn()} onCancel={vi.fn()} />);
    expect(screen.getByText(/^APNG добавится с анимацией без обрезки/)).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Добавить без обрезки' })).toBeTruthy();
    expect(screen.getByText('Загрузка…')).toBeTruthy();
    fireEvent.error(document.querySelector('.cropper-frame img')!);
    expect(screen.getByText('Не удалось открыть изображение')).toBeTruthy();
    expect(screen.getByRole('group', { name: 'Область обрезки: баннер' })).toBeTruthy();
  });
});
