import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { Modal } from './Modal';
import { attachEdgeSwipe, attachSheetPull, downwardOutcome, speedOf, upwardOutcome, upwardShift } from './sheetGestures';

const narrow = (on: boolean) => {
  window.matchMedia = ((query: string) => ({ matches: on && query.includes('max-width'), addEventListener: () => undefined, removeEventListener: () => undefined })) as unknown as typeof window.matchMedia;
};

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('pull to close', () => {
  it.each<[string, number, number, boolean, string]>([
    ['20 % slowly springs back', 80, 0.05, false, 'назад'],
    ['15 px at 0.2 px/ms closes', 15, 0.2, false, 'закрыть'],
    ['past a quarter closes', 110, 0, false, 'закрыть'],
    ['at full height a fast short pull only returns', 40, 0.2, true, 'обычная'],
    ['at full height 90 px only returns', 90, 0, true, 'обычная'],
    ['at full height past a half closes', 210, 0, true, 'закрыть'],
  ])('%s', (_, distance, speed, full, outcome) => {
    expect(downwardOutcome(distance, speed, 400, full)).toBe(outcome);
  });

  it('an upward pull stretches only a scrollable sheet and only on a rubber band', () => {
    expect(upwardOutcome(30, 0, true)).toBe('весь');
    expect(upwardOutcome(30, 0, false)).toBe('назад');
    expect(upwardShift(400)).toBe(-40);
    expect(speedOf([{ x: 0, y: 0, t: 0 }, { x: 0, y: 30, t: 150 }], 'y')).toBe(0);
    expect(speedOf([{ x: 0, y: 0, t: 0 }, { x: 0, y: 30, t: 100 }], 'y')).toBeCloseTo(0.3);
  });

  it('a refused close springs the card back', () => {
    narrow(true);
    const card = document.createElement('div');
    Object.defineProperty(card, 'offsetHeight', { value: 400 });
    document.body.append(card);
    const close = vi.fn(() => false);
    const detach = attachSheetPull(card, close);
    const touch = (type: string, y: number, timeStamp: number) => {
      const event = new Event(type, { bubbles: true, cancelable: true }) as TouchEvent;
      Object.defineProperty(event, 'touches', { value: type === 'touchend' ? [] : [{ clientX: 10, clientY: y }] });
      Object.defineProperty(event, 'timeStamp', { value: timeStamp });
      card.dispatchEvent(event);
    };
    touch('touchstart', 100, 0);
    touch('touchmove', 150, 50);
    touch('touchmove', 300, 100);
    expect(card.style.transform).toBe('translateY(200px)');
    touch('touchend', 300, 110);
    expect(close).toHaveBeenCalledTimes(1);
    expect(card.style.transform).toBe('');
    detach();
    card.remove();
  });

  it('an edge swipe past a third of the panel goes back', () => {
    narrow(true);
    const panel = document.createElement('div');
    Object.defineProperty(panel, 'offsetWidth', { value: 300 });
    document.body.append(panel);
    const back = vi.fn();
    const detach = attachEdgeSwipe(() => panel, back);
    const touch = (type: string, x: number, timeStamp: number) => {
      const event = new Event(type, { bubbles: true }) as TouchEvent;
      Object.defineProperty(event, 'touches', { value: type === 'touchend' ? [] : [{ clientX: x, clientY: 200 }] });
      Object.defineProperty(event, 'timeStamp', { value: timeStamp });
      document.dispatchEvent(event);
    };
    touch('touchstart', 10, 0);
    touch('touchmove', 60, 200);
    touch('touchmove', 130, 400);
    touch('touchend', 130, 500);
    expect(back).toHaveBeenCalledTimes(1);
    touch('touchstart', 100, 600);
    touch('touchmove', 250, 700);
    touch('touchend', 250, 800);
    expect(back).toHaveBeenCalledTimes(1);
    detach();
    panel.remove();
  });
});

describe('step morph', () => {
  it('a step change slides a still copy of the old step away and focuses the new step’s marked field', () => {
    narrow(false);
    const finished: (() => void)[] = [];
    Element.prototype.animate = vi.fn(function (this: Element) {
      const animation = { cancel: vi.fn(), onfinish: null as null | (() => void) };
      finished.push(() => animation.onfinish?.());
      return animation as unknown as Animation;
    });
    function Steps() {
      const [step, setStep] = useState(1);
      return (
        <Modal title="Новый сервер" onClose={() => undefined} шаг={step}>
          {step === 1 ? (
            <button type="button" onClick={() => setStep(2)}>
              Дальше
            </button>
          ) : (
            <input aria-label="Название" data-фокус-шага="" />
          )}
        </Modal>
      );
    }
    render(<Steps />);
    fireEvent.click(screen.getByRole('button', { name: 'Дальше' }));
    const ghost = document.querySelector('.modal-ghost');
    expect(ghost?.getAttribute('aria-hidden')).toBe('true');
    expect(ghost?.textContent).toContain('Дальше');
    expect(document.activeElement).toBe(screen.getByLabelText('Название'));
    act(() => finished[0]());
    expect(document.querySelector('.modal-ghost')).toBeNull();
    delete (Element.prototype as { animate?: unknown }).animate;
  });
});
