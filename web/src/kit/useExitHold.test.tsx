import { act, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useExitHold } from './useExitHold';

function Popover({ open, withVideo = false }: { open: boolean; withVideo?: boolean }) {
  const ref = useExitHold<HTMLDivElement>();
  return (
    <section>
      {open ? (
        <div ref={ref} role="menu" id="menu" style={{ position: 'absolute', animationName: 'pop-in', animationDuration: '200ms' }}>
          пункт
          {withVideo ? <video /> : null}
        </div>
      ) : null}
    </section>
  );
}

const flush = () => act(async () => {
  await Promise.resolve();
});

afterEach(() => {
  vi.useRealTimers();
  document.body.innerHTML = '';
});

describe('useExitHold', () => {
  it('puts back a lifeless copy that plays its animation backwards, then removes it', async () => {
    vi.useFakeTimers();
    const view = render(<Popover open />);
    window.dispatchEvent(new Event('pointerdown'));
    view.rerender(<Popover open={false} />);
    await flush();
    const copy = document.querySelector('[data-уходит]') as HTMLElement;
    expect(copy).not.toBeNull();
    expect(copy.getAttribute('role')).toBeNull();
    expect(copy.id).toBe('');
    expect(copy.getAttribute('aria-hidden')).toBe('true');
    expect(copy.style.animation).toContain('pop-in 160ms');
    expect(copy.style.animation).toContain('reverse');
    vi.advanceTimersByTime(160 + 200);
    expect(document.querySelector('[data-уходит]')).toBeNull();
  });

  it.each([
    ['a key press', () => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' })), false],
    ['a video inside', () => undefined, true],
  ])('removes at once after %s', async (_name, before, withVideo) => {
    const view = render(<Popover open withVideo={withVideo} />);
    before();
    view.rerender(<Popover open={false} withVideo={withVideo} />);
    await flush();
    expect(document.querySelector('[data-уходит]')).toBeNull();
    expect(document.querySelector('[role="menu"]')).toBeNull();
  });
});
