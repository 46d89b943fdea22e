import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { ownStatusLine, type OwnStatusInput } from './ownStatus';
import { StatusBubble } from '../../window/StatusBubble';
import { bubbleUntil, clearAfterUntil, untilText } from '../../window/statusTimes';
import { TitleBar } from './TitleBar';

afterEach(() => {
  cleanup();
  delete window.__QUORIN_INTERNALS__;
});

const at = (text: string) => new Date(text).getTime();

describe('status times', () => {
  it('"today" chosen at 23:59:30 ends at the end of the next day', () => {
    expect(clearAfterUntil('today', at('2026-03-04T23:59:30'))).toBe(at('2026-03-05T23:59:59.999'));
    expect(clearAfterUntil('today', at('2026-03-04T10:00:00'))).toBe(at('2026-03-04T23:59:59.999'));
    expect(clearAfterUntil(30, at('2026-03-04T10:00:00'))).toBe(at('2026-03-04T10:30:00'));
    expect(clearAfterUntil(0)).toBeNull();
  });

  it('says when a status ends', () => {
    const now = at('2026-03-04T10:00:00');
    expect(untilText(at('2026-03-04T18:30:00'), now)).toBe('сегодня в 18:30');
    expect(untilText(at('2026-03-05T09:00:00'), now)).toBe('завтра в 09:00');
    expect(untilText(at('2026-03-09T12:00:00'), now)).toBe('9 марта в 12:00');
    expect(bubbleUntil(at('2026-03-04T18:30:00'), now)).toBe('до 18:30');
  });
});

describe('own status line', () => {
  const base: OwnStatusInput = { online: true, settings: {}, games: [], inCall: false };
  it.each<[string, Partial<OwnStatusInput>, string]>([
    ['games first', { games: [{ name: 'Шахматы' }, { name: 'Го' }], inCall: true }, 'Шахматы'],
    ['the call', { inCall: true, settings: { invisible: true } }, 'В голосе'],
    ['invisibility', { settings: { invisible: true, customStatus: { text: 'тут' } } }, 'Невидимка'],
    ['the custom status', { settings: { customStatus: { text: 'обедаю' } } }, 'обедаю'],
    ['a manual status', { settings: { manualStatus: 'dnd' } }, 'Не беспокоить'],
    ['an ended invisibility', { settings: { invisible: true, invisibleUntil: 1 } }, 'В сети'],
  ])('%s', (_, change, text) => {
    expect(ownStatusLine({ ...base, ...change }).text).toBe(text);
  });
  it('more games show as +n with all of them in the tip', () => {
    expect(ownStatusLine({ ...base, games: [{ name: 'Шахматы' }, { name: 'Го' }] })).toMatchObject({ more: 1, tip: 'Шахматы, Го' });
  });
});

describe('title bar in the shell', () => {
  it('its buttons work the window and a press on the bar drags it, a double press maximises', () => {
    const calls: string[] = [];
    window.__QUORIN_INTERNALS__ = { invoke: async (command: string) => void calls.push(command), listen: () => () => undefined, emit: () => undefined };
    render(<TitleBar />);
    fireEvent.click(screen.getByRole('button', { name: 'Свернуть' }));
    fireEvent.click(screen.getByRole('button', { name: 'Закрыть' }));
    const bar = document.querySelector('.title-bar') as Element;
    fireEvent.mouseDown(bar, { button: 0, detail: 1 });
    fireEvent.mouseDown(bar, { button: 0, detail: 2 });
    fireEvent.mouseDown(screen.getByRole('button', { name: 'Назад' }), { button: 0, detail: 1 });
    expect(calls.filter((command) => command.startsWith('plugin:window|'))).toEqual(['plugin:window|minimize', 'plugin:window|close', 'plugin:window|start_dragging', 'plugin:window|toggle_maximize']);
  });

  it('a browser gets no window buttons; an empty status bubble invites one', () => {
    render(
      <>
        <TitleBar />
        <StatusBubble custom={null} onEdit={() => undefined} />
      </>,
    );
    expect(screen.queryByRole('button', { name: 'Свернуть' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Установить свой статус. Чем вы сейчас заняты?' })).toBeTruthy();
  });
});
