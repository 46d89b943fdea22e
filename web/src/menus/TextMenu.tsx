// The page's own menu on text fields, selections and links: editing, the clipboard and spelling.
import { Component, useEffect, type ReactNode } from 'react';
import { create } from 'zustand';
import { inShell } from '../bridge/nativeBridge';
import { ContextMenu } from './ContextMenu';
import { browserEnvironment } from './fieldActions';
import { isTextField, readFieldState } from './fieldState';
import { isLongPress } from './longPress';
import { checkWord, type SpellVerdict } from './spellcheck';
import { menuLabel, пунктыМенюТекста, type TextMenuRequest } from './textMenuItems';
import { selectionUnder } from './selectionUnder';

const SPELL_WAIT_MS = 80;
const useTextMenu = create<{ request: TextMenuRequest | null; spell: SpellVerdict | null }>(() => ({ request: null, spell: null }));
let numbers = 0;

/** Opens the menu; a misspelled word waits up to 80 ms for its suggestions. */
export async function openTextMenu(request: Omit<TextMenuRequest, 'номер'>): Promise<void> {
  numbers += 1;
  const номер = numbers;
  const word = request.поле?.слово?.текст;
  const verdict = word ? await Promise.race([checkWord(word), new Promise<null>((resolve) => setTimeout(() => resolve(null), SPELL_WAIT_MS))]) : null;
  if (номер !== numbers) return;
  useTextMenu.setState({ request: { ...request, номер }, spell: verdict });
}

const close = () => useTextMenu.setState({ request: null, spell: null });

// A menu that fails to draw turns the interception off: the browser's own menu is better than none.
let broken = false;

class TextMenuGuard extends Component<{ children: ReactNode }, { failed: boolean }> {
  state = { failed: false };
  static getDerivedStateFromError() {
    return { failed: true };
  }
  componentDidCatch(error: unknown) {
    console.error('QUORIN: меню текста не открылось:', error);
    broken = true;
    close();
  }
  render() {
    return this.state.failed ? null : this.props.children;
  }
}

export function TextMenuHost() {
  return (
    <TextMenuGuard>
      <TextMenuNow />
    </TextMenuGuard>
  );
}

function TextMenuNow() {
  const { request, spell } = useTextMenu();
  if (!request) return null;
  const items = пунктыМенюТекста(request, spell, browserEnvironment(inShell()));
  if (items.length === 0) return null;
  return (
    <ContextMenu
      x={request.x}
      y={request.y}
      якорь={request.якорь}
      items={items}
      onClose={close}
      ariaLabel={menuLabel(request)}
      width={232}
      лист={request.касание}
      header={request.касание && request.ссылка ? request.ссылка.адрес : undefined}
    />
  );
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
    const shell = inShell();
    const keyboard = performance.now() < keyboardUntil;
    keyboardUntil = -Infinity;
    if (event.shiftKey && !keyboard && !(shell && /Win/.test(navigator.platform))) return;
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
      void openTextMenu({ ...at, поле: { ...readFieldState(field), выделилДвижок: picked }, выделено: null, ссылка: null });
      return;
    }
    if ((target as HTMLElement | null)?.isContentEditable) return;
    const link = target?.closest('a[href]') as HTMLAnchorElement | null;
    if (link && !link.href.startsWith('javascript:')) {
      event.preventDefault();
      void openTextMenu({ ...at, поле: null, выделено: null, ссылка: { адрес: link.href } });
      return;
    }
    const selected = document.getSelection()?.toString() ?? '';
    const madeByThisPress = performance.now() - before.at < OWN_SELECTION_MS && before.text !== selected;
    if (selected !== '' && !madeByThisPress && (keyboard || selectionUnder(event.clientX, event.clientY))) {
      event.preventDefault();
      void openTextMenu({ ...at, поле: null, выделено: selected, ссылка: null });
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

/** Mounted once by the frame. */
export function useTextMenuInterception(): void {
  useEffect(() => installTextMenu(), []);
}
