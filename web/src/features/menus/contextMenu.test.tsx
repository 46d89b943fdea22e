import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ContextMenu } from './ContextMenu';
import { installLongPress, isLongPress } from './longPress';
import type { MenuItem } from './menuItem';
import { aimsAtSubmenu, placeAtAnchor, placeAtPoint, placeSubmenu } from './menuPlacement';
import { muteMenuItems } from './muteMenuItems';
import { useMenuOpener } from './useMenuOpener';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const viewport = { width: 1000, height: 800 };

describe('menu placement', () => {
  it.each([
    ['room right and below', 100, 100, { left: 102, top: 102 }],
    ['no room right', 900, 100, { left: 682, top: 102 }],
    ['no room below', 100, 700, { left: 102, top: 398 }],
  ])('at a point: %s', (_, x, y, expected) => {
    expect(placeAtPoint(x, y, 216, 300, viewport)).toMatchObject(expected);
  });

  it('under an anchor when it fits, over it when not, pinned and scrolling when taller than the window', () => {
    const anchor = { left: 300, top: 100, width: 40, height: 30 };
    expect(placeAtAnchor(anchor, 216, 300, viewport)).toMatchObject({ left: 300, top: 136, maxHeight: null });
    expect(placeAtAnchor(anchor, 216, 300, viewport, 'низ', 'конец')).toMatchObject({ left: 124 });
    expect(placeAtAnchor({ ...anchor, top: 600 }, 216, 300, viewport)).toMatchObject({ top: 294 });
    expect(placeAtAnchor(anchor, 216, 900, viewport)).toMatchObject({ top: 8, maxHeight: 784 });
  });

  it('a submenu goes right of its row, or left when it does not fit, 6 px above the row', () => {
    expect(placeSubmenu({ left: 100, top: 200, width: 200, height: 32 }, 200, 150, viewport)).toEqual({ left: 300, top: 194, right: true });
    expect(placeSubmenu({ left: 700, top: 200, width: 200, height: 32 }, 200, 150, viewport)).toEqual({ left: 500, top: 194, right: false });
  });

  it('the aim triangle runs from the leave point to the submenu’s near edge', () => {
    const sub = { left: 300, top: 100, width: 200, height: 200 };
    expect(aimsAtSubmenu({ x: 200, y: 250 }, sub, true, { x: 260, y: 230 })).toBe(true);
    expect(aimsAtSubmenu({ x: 200, y: 250 }, sub, true, { x: 210, y: 320 })).toBe(false);
  });
});

function rows(onPick = vi.fn()): MenuItem[] {
  return [
    { label: 'Открыть', onClick: onPick },
    { label: 'Заглушить', submenu: [{ label: 'На 15 минут', onClick: onPick }] },
    { label: 'Показывать скрытые', checked: false, onClick: onPick },
  ];
}

describe('context menu', () => {
  it('keys walk the rows, Right opens the submenu and Escape closes only the submenu', () => {
    const onClose = vi.fn();
    render(<ContextMenu x={10} y={10} items={rows()} onClose={onClose} ariaLabel="Меню" />);
    const menu = screen.getByRole('menu', { name: 'Меню' });
    fireEvent.keyDown(menu, { key: 'ArrowDown' });
    expect(document.activeElement?.textContent).toBe('Открыть');
    fireEvent.keyDown(menu, { key: 'ArrowDown' });
    fireEvent.keyDown(document.activeElement as Element, { key: 'ArrowRight' });
    expect(screen.getByRole('menu', { name: 'Заглушить' })).toBeTruthy();
    expect(document.activeElement?.textContent).toBe('На 15 минут');
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.queryByRole('menu', { name: 'Заглушить' })).toBeNull();
    expect(document.activeElement?.textContent).toBe('Заглушить');
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('a check item keeps the menu open; a leaving item closes it and calls onPick', () => {
    const onClose = vi.fn();
    const onPick = vi.fn();
    const items: MenuItem[] = [...rows(), { label: 'Перейти', уводит: true }];
    render(<ContextMenu x={10} y={10} items={items} onClose={onClose} onPick={onPick} ariaLabel="Меню" />);
    fireEvent.click(screen.getByRole('menuitemcheckbox', { name: 'Показывать скрытые' }));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('menuitem', { name: 'Перейти' }));
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(onPick).toHaveBeenCalledTimes(1);
  });

  it('a submenu stays open while the pointer crosses a neighbouring row towards it, and closes after 120 ms otherwise', () => {
    vi.useFakeTimers();
    render(<ContextMenu x={10} y={10} items={rows()} onClose={vi.fn()} ariaLabel="Меню" />);
    const wraps = document.querySelectorAll('.ctx-row-wrap');
    fireEvent.pointerEnter(wraps[1], { pointerType: 'mouse', clientX: 50, clientY: 50 });
    const sub = screen.getByRole('menu', { name: 'Заглушить' });
    sub.getBoundingClientRect = () => ({ left: 200, top: 0, width: 200, height: 200, right: 400, bottom: 200, x: 200, y: 0, toJSON: () => null });
    fireEvent.pointerLeave(wraps[1], { pointerType: 'mouse', clientX: 150, clientY: 60 });
    fireEvent.pointerEnter(wraps[2], { pointerType: 'mouse', clientX: 170, clientY: 70 });
    act(() => void vi.advanceTimersByTime(200));
    expect(screen.getByRole('menu', { name: 'Заглушить' })).toBeTruthy();
    act(() => void vi.advanceTimersByTime(150));
    expect(screen.queryByRole('menu', { name: 'Заглушить' })).toBeNull();

    fireEvent.pointerEnter(wraps[1], { pointerType: 'mouse', clientX: 50, clientY: 50 });
    fireEvent.pointerEnter(wraps[0], { pointerType: 'mouse', clientX: 50, clientY: 10 });
    act(() => void vi.advanceTimersByTime(100));
    expect(screen.getByRole('menu', { name: 'Заглушить' })).toBeTruthy();
    act(() => void vi.advanceTimersByTime(30));
    expect(screen.queryByRole('menu', { name: 'Заглушить' })).toBeNull();
  });

  it('the quick row moves with Left and Right and Down leaves it to the first row', () => {
    const react = vi.fn();
    const quick = ['👍', '❤️'].map((emoji) => ({ key: emoji, label: `Реакция ${emoji}`, content: emoji, onClick: react }));
    render(<ContextMenu x={10} y={10} items={rows()} quickActions={quick} onClose={vi.fn()} ariaLabel="Меню" />);
    const menu = screen.getByRole('menu', { name: 'Меню' });
    fireEvent.keyDown(menu, { key: 'ArrowDown' });
    expect(document.activeElement?.getAttribute('aria-label')).toBe('Реакция 👍');
    fireEvent.keyDown(menu, { key: 'ArrowRight' });
    expect(document.activeElement?.getAttribute('aria-label')).toBe('Реакция ❤️');
    fireEvent.keyDown(menu, { key: 'ArrowDown' });
    expect(document.activeElement?.textContent).toBe('Открыть');
    expect(screen.getByRole('group', { name: 'Быстрые реакции' })).toBeTruthy();
  });
});

function Opener() {
  const menu = useMenuOpener<string>();
  return (
    <>
      <button type="button" onMouseDown={menu.trigger.onMouseDown} onClick={(event) => menu.toggleAt(event.clientX, event.clientY, 'данные')}>
        Ещё
      </button>
      {menu.state ? <ContextMenu x={menu.state.x} y={menu.state.y} items={rows()} onClose={menu.close} ariaLabel={menu.state.data} /> : null}
    </>
  );
}

describe('menu opener', () => {
  it('a second press on the same trigger closes the menu instead of opening another', async () => {
    render(<Opener />);
    const button = screen.getByRole('button', { name: 'Ещё' });
    fireEvent.click(button);
    expect(screen.getByRole('menu', { name: 'данные' })).toBeTruthy();
    await act(async () => new Promise((resolve) => setTimeout(resolve, 0)));
    fireEvent.mouseDown(button);
    fireEvent.click(button);
    expect(screen.queryByRole('menu')).toBeNull();
    fireEvent.mouseDown(button);
    fireEvent.click(button);
    expect(screen.getByRole('menu')).toBeTruthy();
  });
});

describe('mute entries', () => {
  it('a channel offers durations, the server’s level with a tick, and unmute once muted', () => {
    const setMuteFor = vi.fn();
    const unmute = vi.fn();
    const base = { targetId: 'c1', parentId: 'g1', label: 'Заглушить канал', levels: {} as Record<string, 'none' | 'all'>, setMuteFor, unmute };
    const [mute, levels] = muteMenuItems({ ...base, mutes: { g1: null } });
    expect(mute.submenu?.map((item) => item.label)).toEqual(['На 15 минут', 'На 1 час', 'На 3 часа', 'На 8 часов', 'На 24 часа', 'Пока не включу']);
    mute.submenu?.[1].onClick?.();
    expect(setMuteFor).toHaveBeenCalledWith('c1', expect.stringMatching(/^\d{4}-/), 'mentions', 3_600_000);
    expect(levels.submenu?.map((item) => [item.label, !!item.trailing])).toEqual([
      ['Как на сервере (только упоминания)', true],
      ['Все сообщения', false],
      ['Только упоминания', false],
      ['Ничего', false],
    ]);
    const [again] = muteMenuItems({ ...base, mutes: { c1: null } });
    expect(again.label).toBe('Снять заглушку');
    const [dmMute, dmLevels] = muteMenuItems({ targetId: 'd1', label: 'Заглушить беседу', mutes: {}, levels: {}, setMuteFor, unmute, dm: true });
    dmMute.submenu?.[5].onClick?.();
    expect(setMuteFor).toHaveBeenLastCalledWith('d1', null, 'none', undefined);
    expect(dmLevels.submenu?.map((item) => item.label)).toEqual(['Все сообщения', 'Ничего']);
  });
});

describe('long press', () => {
  it('a still finger held 450 ms opens the menu once and the following tap does not click', () => {
    vi.useFakeTimers();
    const stop = installLongPress();
    const target = document.createElement('div');
    document.body.append(target);
    const menus: MouseEvent[] = [];
    const clicks = vi.fn();
    target.addEventListener('contextmenu', (event) => menus.push(event));
    target.addEventListener('click', clicks);
    const touch = (x: number) => ({ touches: [{ clientX: x, clientY: 20, target }] });
    fireEvent.touchStart(target, touch(20));
    fireEvent.touchMove(target, touch(40));
    act(() => void vi.advanceTimersByTime(500));
    expect(menus).toHaveLength(0);
    fireEvent.touchStart(target, touch(20));
    fireEvent.touchMove(target, touch(25));
    act(() => void vi.advanceTimersByTime(450));
    expect(menus).toHaveLength(1);
    expect(isLongPress(menus[0])).toBe(true);
    fireEvent.touchEnd(target);
    fireEvent.click(target);
    expect(clicks).not.toHaveBeenCalled();
    stop();
    target.remove();
  });
});
