import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useRef, useState } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { composerFieldOf } from '../../menus/composerFields';
import { FormattingBar, MarkupMirror, handleFormatKey } from '.';
import { mirrorRuns } from './mirrorRuns';
import { toolbarPlace } from './toolbarPlace';

function Field({ initial }: { initial: string }) {
  const [text, setText] = useState(initial);
  const field = useRef<HTMLTextAreaElement>(null);
  return (
    <div>
      <textarea ref={field} aria-label="поле" value={text} onChange={(event) => setText(event.target.value)} onKeyDown={(event) => handleFormatKey(event)} />
      <MarkupMirror text={text} field={field} />
      <FormattingBar field={field} />
    </div>
  );
}

const nextFrame = () => act(() => new Promise<void>((resolve) => requestAnimationFrame(() => resolve())));

async function select(field: HTMLTextAreaElement, start: number, end: number) {
  field.focus();
  field.setSelectionRange(start, end);
  fireEvent.select(field);
  await nextFrame();
}

afterEach(cleanup);

describe('the formatting bar', () => {
  it('shows over a selection with the formats it has pressed, applies one without taking the focus, and goes on blur', async () => {
    render(<Field initial="привет **мир**" />);
    const field = screen.getByRole('textbox', { name: 'поле' }) as HTMLTextAreaElement;
    await select(field, 9, 12);
    const bar = screen.getByRole('toolbar', { name: 'Форматирование' });
    const names = screen.getAllByRole('button').map((button) => [button.getAttribute('aria-label'), button.getAttribute('aria-pressed')]);
    expect(names).toEqual([
      ['Жирный (Ctrl+B)', 'true'],
      ['Курсив (Ctrl+I)', 'false'],
      ['Подчёркнутый', 'false'],
      ['Зачёркнутый', 'false'],
      ['Код', 'false'],
      ['Спойлер', 'false'],
      ['Цитата', 'false'],
    ]);
    expect(bar.parentElement).toBe(document.body);

    const italic = screen.getByRole('button', { name: 'Курсив (Ctrl+I)' });
    expect(fireEvent.mouseDown(italic)).toBe(false);
    fireEvent.click(italic);
    expect(field.value).toBe('привет ***мир***');
    // The selection keeps the word and the bold span around it, so the next format stacks on both.
    expect(field.value.slice(field.selectionStart, field.selectionEnd)).toBe('**мир**');
    expect(document.activeElement).toBe(field);
    await nextFrame();
    expect(screen.getByRole('button', { name: 'Курсив (Ctrl+I)' }).getAttribute('aria-pressed')).toBe('true');

    fireEvent.blur(field);
    expect(screen.queryByRole('toolbar')).toBeNull();
  });

  it('stays away while nothing is selected or the field is read-only', async () => {
    render(<Field initial="текст" />);
    const field = screen.getByRole('textbox', { name: 'поле' }) as HTMLTextAreaElement;
    await select(field, 2, 2);
    expect(screen.queryByRole('toolbar')).toBeNull();
    field.readOnly = true;
    await select(field, 0, 5);
    expect(screen.queryByRole('toolbar')).toBeNull();
  });

  it('Ctrl+B and Ctrl+I format the selection; other keys pass', async () => {
    render(<Field initial="один два" />);
    const field = screen.getByRole('textbox', { name: 'поле' }) as HTMLTextAreaElement;
    await select(field, 5, 8);
    expect(fireEvent.keyDown(field, { key: 'b', code: 'KeyB', ctrlKey: true })).toBe(false);
    expect(field.value).toBe('один **два**');
    // The printed Latin letter counts, so a Russian layout's Ctrl+И still reads as Ctrl+I.
    expect(fireEvent.keyDown(field, { key: 'i', code: 'KeyB', ctrlKey: true })).toBe(false);
    expect(field.value).toBe('один ***два***');
    expect(fireEvent.keyDown(field, { key: 'u', code: 'KeyU', ctrlKey: true })).toBe(true);
    expect(fireEvent.keyDown(field, { key: 'b', code: 'KeyB' })).toBe(true);
    expect(field.value).toBe('один ***два***');
  });

  it('offers the formats in the text menu with their keys', async () => {
    render(<Field initial="один два" />);
    const field = screen.getByRole('textbox', { name: 'поле' }) as HTMLTextAreaElement;
    const formatting = composerFieldOf(field)?.formatting ?? [];
    expect(formatting.map((kind) => [kind.label, kind.keys])).toEqual([
      ['Жирный', 'Ctrl + B'],
      ['Курсив', 'Ctrl + I'],
      ['Подчёркнутый', undefined],
      ['Зачёркнутый', undefined],
      ['Код', undefined],
      ['Спойлер', undefined],
      ['Цитата', undefined],
    ]);
    field.setSelectionRange(0, 4);
    act(() => formatting[5].apply());
    expect(field.value).toBe('||один|| два');
  });

  it('the mirror draws the field’s text with the markup classes', () => {
    render(<Field initial="**a** `b`" />);
    const mirror = document.querySelector('.markup-mirror') as HTMLElement;
    expect(mirror.textContent).toBe('**a** `b`\u200b');
    expect([...mirror.querySelectorAll('span')].map((span) => [span.textContent, span.className])).toEqual([
      ['**', 'fmt-mark'],
      ['a', 'fmt-bold'],
      ['**', 'fmt-mark'],
      ['`', 'fmt-mark'],
      ['b', 'fmt-code'],
      ['`', 'fmt-mark'],
    ]);
  });
});

describe('mirror runs', () => {
  it.each([
    { text: '', runs: [] },
    { text: 'просто', runs: [['просто', null]] },
    { text: '> ***a*** ~~__b__~~', runs: [['> ***', 'fmt-mark'], ['a', 'fmt-bold fmt-italic fmt-quote'], ['***', 'fmt-mark'], [' ', 'fmt-quote'], ['~~__', 'fmt-mark'], ['b', 'fmt-under fmt-strike fmt-quote'], ['__~~', 'fmt-mark']] },
    { text: '||x|| \\*', runs: [['||', 'fmt-mark'], ['x', 'fmt-spoiler'], ['||', 'fmt-mark'], [' ', null], ['\\', 'fmt-mark'], ['*', null]] },
  ])('$text', ({ text, runs }) => {
    expect(mirrorRuns(text).map((run) => [run.text, run.className])).toEqual(runs);
  });
});

describe('where the bar stands', () => {
  it.each([
    { point: { x: 500, y: 300 }, button: 36, window: 1000, place: { left: 500 - 130, top: 300 - 50, width: 260 } },
    { point: { x: 20, y: 300 }, button: 36, window: 1000, place: { left: 8, top: 250, width: 260 } },
    { point: { x: 990, y: 30 }, button: 36, window: 1000, place: { left: 1000 - 260 - 8, top: 8, width: 260 } },
    { point: { x: 100, y: 400 }, button: 46, window: 360, place: { left: 8, top: 400 - 60, width: 330 } },
  ])('over ($point.x, $point.y) with $button px buttons in a $window px window', ({ point, button, window, place }) => {
    expect(toolbarPlace(point, button, window, 7)).toEqual(place);
  });
});
