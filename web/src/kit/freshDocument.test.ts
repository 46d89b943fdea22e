// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';

// What one file leaves in its window, the next file (which the worker's set-up gives a new
// window) must not meet: the set-up is run here again by hand, as the next file's would be.
describe('a DOM file sharing its worker', () => {
  it('starts with a window of its own', async () => {
    const heard = vi.fn();
    localStorage.setItem('left', 'behind');
    sessionStorage.setItem('left', 'behind');
    document.title = 'earlier file';
    document.body.innerHTML = '<p>earlier file</p>';
    document.cookie = 'left=behind';
    history.pushState(null, '', '/earlier');
    window.addEventListener('resize', heard);
    document.addEventListener('visibilitychange', heard);
    Object.assign(window, { leftGlobal: 1 });
    const earlier = { window: (globalThis as unknown as { jsdom: { window: Window } }).jsdom.window, document };

    const setUp = '../../freshDocument.ts?next-file';
    await import(/* @vite-ignore */ setUp);

    expect(document).not.toBe(earlier.document);
    expect(earlier.window.document).toBeUndefined(); // closed
    expect([localStorage.length, sessionStorage.length, document.cookie]).toEqual([0, 0, '']);
    expect([document.title, document.body.innerHTML, location.pathname]).toEqual(['', '', '/']);
    window.dispatchEvent(new Event('resize'));
    document.dispatchEvent(new Event('visibilitychange'));
    expect(heard).not.toHaveBeenCalled();
    expect(new Blob(['a']).size).toBe(1);
    expect(document.createElement('div')).toBeInstanceOf(HTMLElement);
    expect(window).toBe(globalThis);
    expect(document.defaultView).toBe(globalThis);
  });
});
