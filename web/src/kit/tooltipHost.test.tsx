import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { TooltipHost } from './TooltipHost';

// The engine under test keeps no pointer state: the hovered element is the one the test names.
let hovered: Element | null = null;
const matches = Element.prototype.matches;

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(Element.prototype, 'matches').mockImplementation(function (this: Element, selector: string) {
    if (selector === ':hover') return this === hovered;
    if (selector === ':focus-visible') return false;
    return matches.call(this, selector);
  });
});
afterEach(() => {
  cleanup();
  hovered = null;
  vi.restoreAllMocks();
  vi.useRealTimers();
});

function hover(element: HTMLElement) {
  hovered = element;
  fireEvent.pointerOver(element, { pointerType: 'mouse' });
}

describe('tooltip host', () => {
  it('sleeps while no element is pointed at, and its watchdog closes a tip whose element went away', () => {
    const page = (withButton: boolean) => (
      <>
        <TooltipHost />
        {withButton ? (
          <button type="button" data-tip="Настройки">
            ⚙
          </button>
        ) : null}
      </>
    );
    const { rerender } = render(page(true));
    expect(vi.getTimerCount()).toBe(0);

    hover(screen.getByRole('button'));
    act(() => vi.advanceTimersByTime(400));
    expect(screen.getByRole('tooltip').textContent).toBe('Настройки');

    rerender(page(false));
    act(() => vi.advanceTimersByTime(200));
    expect(screen.queryByRole('tooltip')).toBeNull();
    expect(vi.getTimerCount()).toBe(0);
  });

  it('the watchdog follows a changed label and closes the tip when the pointer leaves', () => {
    render(
      <>
        <TooltipHost />
        <button type="button" data-tip="Микрофон">
          🎙
        </button>
      </>,
    );
    const button = screen.getByRole('button');
    hover(button);
    act(() => vi.advanceTimersByTime(400));
    act(() => {
      button.setAttribute('data-tip', 'Включить микрофон');
      vi.advanceTimersByTime(200);
    });
    expect(screen.getByRole('tooltip').textContent).toBe('Включить микрофон');

    hovered = null;
    act(() => vi.advanceTimersByTime(200));
    expect(screen.queryByRole('tooltip')).toBeNull();
    expect(vi.getTimerCount()).toBe(0);
  });
});
