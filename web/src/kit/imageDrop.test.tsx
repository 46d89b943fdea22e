import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useImageDrop } from './useImageDrop';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function Target({ onFile, enabled }: { onFile: (file: File) => void; enabled?: boolean }) {
  const drop = useImageDrop(onFile, enabled);
  return <div data-testid="target" {...drop.свойства} />;
}

const png = new File([new Uint8Array([1])], 'a.png', { type: 'image/png' });
const pdf = new File([new Uint8Array([1])], 'a.pdf', { type: 'application/pdf' });

/** What a drag of these files carries; `inner` marks the page's own drags. */
function transfer(files: File[], inner = false) {
  return {
    types: inner ? ['Files', 'application/x-quorin-inner'] : ['Files'],
    items: files.map((file) => ({ kind: 'file', type: file.type, getAsFile: () => file })),
    files,
    dropEffect: 'none',
  };
}

function setUp(enabled?: boolean) {
  vi.useFakeTimers();
  const onFile = vi.fn();
  const view = render(<Target onFile={onFile} enabled={enabled} />);
  const target = view.getByTestId('target');
  return { onFile, target, state: () => target.getAttribute('data-бросок') };
}

describe('image drop', () => {
  it.each([
    ['a picture', [pdf, png], true, false, 'можно', 'copy'],
    ['files without a picture', [pdf], true, false, 'нельзя', 'none'],
    ['a picture on a disabled target', [png], false, false, 'нельзя', 'none'],
    ["the page's own drag", [png], true, true, null, 'none'],
  ])('%s reads %s', (_, files, enabled, inner, expected, effect) => {
    const { target, state } = setUp(enabled);
    const data = transfer(files, inner);
    fireEvent.dragOver(target, { dataTransfer: data });
    expect(state()).toBe(expected);
    expect(data.dropEffect).toBe(effect);
  });

  it('dragging text, not files, leaves the state empty and the default alone', () => {
    const { target, state } = setUp(true);
    const text = { types: ['text/plain'], items: [{ kind: 'string', type: 'text/plain' }], files: [], dropEffect: 'move' };
    const event = fireEvent.dragOver(target, { dataTransfer: text });
    expect(state()).toBeNull();
    expect(event).toBe(true);
    expect(text.dropEffect).toBe('move');
  });

  it('clears 80 ms after the drag leaves, and a second after the last drag-over at the latest', () => {
    const { target, state } = setUp();
    fireEvent.dragOver(target, { dataTransfer: transfer([png]) });
    fireEvent.dragLeave(target, { dataTransfer: transfer([png]) });
    act(() => void vi.advanceTimersByTime(70));
    expect(state()).toBe('можно');
    act(() => void vi.advanceTimersByTime(20));
    expect(state()).toBeNull();

    fireEvent.dragOver(target, { dataTransfer: transfer([png]) });
    act(() => void vi.advanceTimersByTime(990));
    expect(state()).toBe('можно');
    act(() => void vi.advanceTimersByTime(20));
    expect(state()).toBeNull();
  });

  it('a drop passes the first picture and a paste the first picture among the clipboard files', () => {
    const { target, onFile, state } = setUp();
    const second = new File([new Uint8Array([2])], 'b.webp', { type: 'image/webp' });
    fireEvent.dragOver(target, { dataTransfer: transfer([pdf, png, second]) });
    fireEvent.drop(target, { dataTransfer: transfer([pdf, png, second]) });
    expect(state()).toBeNull();
    fireEvent.paste(target, { clipboardData: transfer([pdf, second]) });
    expect(onFile.mock.calls.map(([file]) => file.name)).toEqual(['a.png', 'b.webp']);
  });

  it('a disabled target takes nothing', () => {
    const { target, onFile } = setUp(false);
    fireEvent.drop(target, { dataTransfer: transfer([png]) });
    fireEvent.paste(target, { clipboardData: transfer([png]) });
    expect(onFile).not.toHaveBeenCalled();
  });
});
