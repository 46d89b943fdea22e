// Which right-clicks get the page's own text menu, and the loading of that menu's chunk: on first
// use, or in idle time after start.
import { useEffect } from 'react';
import { create } from 'zustand';
import { isDesktopShell } from '../../services/bridge/nativeBridge';
import { loadChunk } from '../../kit/chunks';
import { afterBackground, inBackground, nextIdle, preloadingAllowed } from '../../kit/idlePreload';
import { isTextField, readFieldState } from './fieldState';
import { isLongPress } from './longPress';
import { selectionUnder } from './selectionUnder';
import type { TextMenuRequest } from './textMenuItems';

export const TEXT_MENU_CHUNK = 'меню-текста';
const WITHOUT_IDLE_MS = 2000;

type Opener = (request: Omit<TextMenuRequest, 'номер'>) => Promise<void>;
let opener: Opener | null = null;
let loading: Promise<Opener | null> | null = null;
// A menu that failed to draw hands right-clicks back to the browser for the page's life.
let broken = false;

/** Whether the frame should mount the menu's host: true once the chunk is in. */
export const useTextMenuLoaded = create<{ loaded: boolean }>(() => ({ loaded: false }));

export function textMenuFailed(): void {
  broken = true;
}

/** Loads the chunk once; a failed load is forgotten, so the next right-click tries again. */
export function loadTextMenu(): Promise<Opener | null> {
  loading ??= loadChunk(TEXT_MENU_CHUNK).then(
    (module) => {
      opener = module.openTextMenu as Opener;
      useTextMenuLoaded.setState({ loaded: true });
      (module.warmSpellcheck as () => void)();
      return opener;
    },
    () => {
      loading = null;
      return null;
    },
  );
  return loading;
}

/**
 * The shell's main window always has the page's menu (the browser's is suppressed there). In a
 * browser the loaded menu intercepts; one never fetched or failed starts loading and leaves this
 * right-click to the browser; one on its way intercepts only while online.
 */
function intercepting(): boolean {
  if (opener || isDesktopShell()) return true;
  if (!loading) {
    void loadTextMenu();
    return false;
  }
  return navigator.onLine;
}

function open(request: Omit<TextMenuRequest, 'номер'>): void {
  if (opener) void opener(request);
  else void loadTextMenu().then((loaded) => loaded?.(request));
}

export function preloadTextMenuInIdle(): () => void {
  if (!preloadingAllowed()) return () => undefined;
  let cancel = nextIdle(function step() {
    if (inBackground()) cancel = afterBackground(() => (cancel = nextIdle(step, WITHOUT_IDLE_MS)));
    else void loadTextMenu();
  }, WITHOUT_IDLE_MS);
  return () => cancel();
}

const KEYBOARD_MS = 600;
const OWN_SELECTION_MS = 1500;
const TOUCH_MS = 1000;

/** The caret or the selection of the page, for a menu that the keyboard asked for. */
function caretBox(field: Element | null): DOMRect | null {
  if (field) return field.getBoundingClientRect();
  const selection = document.getSelection();
  if (!selection || selection.rangeCount === 0) return null;
  const box = selection.getRangeAt(0).getBoundingClientRect();
  return box.width === 0 && box.height === 0 ? null : box;
}

function readRange(field: HTMLInputElement | HTMLTextAreaElement): { start: number | null; end: number | null } {
  try {
    return { start: field.selectionStart, end: field.selectionEnd };
  } catch {
    return { start: null, end: null };
  }
}

/** Replaces the browser's menu where the page has its own; Shift keeps the browser's in a browser. */
export function installTextMenu(): () => void {
  let keyboardUntil = -Infinity;
  // What was selected before the right press, so that the browser's own word pick is told apart.
  let before: { text: string; at: number; field: Element | null; start: number | null; end: number | null } = { text: '', at: -Infinity, field: null, start: null, end: null };
  let touchAt = -Infinity;
  const onMouseDown = (event: MouseEvent) => {
    if (event.button !== 2 && !(event.ctrlKey && /Mac/.test(navigator.platform))) return;
    const field = (event.target as Element | null)?.closest?.('input,textarea') ?? null;
    const range = isTextField(field) ? readRange(field) : { start: null, end: null };
    before = { text: document.getSelection()?.toString() ?? '', at: performance.now(), field, ...range };
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'ContextMenu' || (event.key === 'F10' && event.shiftKey)) keyboardUntil = performance.now() + KEYBOARD_MS;
  };
  const onTouch = () => (touchAt = performance.now());
  const onContextMenu = (event: MouseEvent) => {
    if (broken || event.defaultPrevented || isLongPress(event)) return;
    const target = event.target as Element | null;
    if (target?.closest('.ctx-menu')) return event.preventDefault();
    const shell = isDesktopShell();
    const keyboard = performance.now() < keyboardUntil;
    keyboardUntil = -Infinity;
    if (event.shiftKey && !keyboard && !(shell && /Win/.test(navigator.platform))) return;
    if (!intercepting()) return;
    const touch = performance.now() - touchAt < TOUCH_MS;
    const field = target?.closest('input,textarea') ?? null;
    const anchor = keyboard ? caretBox(isTextField(field) ? field : null) : null;
    const at = { x: event.clientX, y: event.clientY, якорь: anchor, касание: touch };
    if (isTextField(field)) {
      if (!shell || touch) return;
      event.preventDefault();
      if (field.disabled) return;
      const now = readRange(field);
      const picked = before.field === field && performance.now() - before.at < OWN_SELECTION_MS && (before.start !== now.start || before.end !== now.end);
      open({ ...at, поле: { ...readFieldState(field), выделилДвижок: picked }, выделено: null, ссылка: null });
      return;
    }
    if ((target as HTMLElement | null)?.isContentEditable) return;
    const link = target?.closest('a[href]') as HTMLAnchorElement | null;
    if (link && !link.href.startsWith('javascript:')) {
      event.preventDefault();
      open({ ...at, поле: null, выделено: null, ссылка: { адрес: link.href } });
      return;
    }
    const selected = document.getSelection()?.toString() ?? '';
    const madeByThisPress = performance.now() - before.at < OWN_SELECTION_MS && before.text !== selected;
    if (selected !== '' && !madeByThisPress && (keyboard || selectionUnder(event.clientX, event.clientY))) {
      event.preventDefault();
      open({ ...at, поле: null, выделено: selected, ссылка: null });
      return;
    }
    if (shell) event.preventDefault();
  };
  document.addEventListener('mousedown', onMouseDown, true);
  document.addEventListener('keydown', onKeyDown, true);
  document.addEventListener('touchstart', onTouch, { capture: true, passive: true });
  document.addEventListener('touchend', onTouch, true);
  document.addEventListener('contextmenu', onContextMenu);
  return () => {
    document.removeEventListener('mousedown', onMouseDown, true);
    document.removeEventListener('keydown', onKeyDown, true);
    document.removeEventListener('touchstart', onTouch, true);
    document.removeEventListener('touchend', onTouch, true);
    document.removeEventListener('contextmenu', onContextMenu);
  };
}

/** Mounted once by the frame, with the idle preload of the menu. */
export function useTextMenuInterception(): void {
  useEffect(() => {
    const stops = [installTextMenu(), preloadTextMenuInIdle()];
    return () => stops.forEach((stop) => stop());
  }, []);
}
