// The page's own menu on text fields, selections and links: editing, the clipboard and spelling.
import { useEffect } from 'react';
import { create } from 'zustand';
import { inShell } from '../bridge/nativeBridge';
import { ContextMenu } from './ContextMenu';
import { browserEnvironment } from './fieldActions';
import { isTextField, readFieldState } from './fieldState';
import { checkWord, type SpellVerdict } from './spellcheck';
import { menuLabel, пунктыМенюТекста, type TextMenuRequest } from './textMenuItems';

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

export function TextMenuHost() {
  const { request, spell } = useTextMenu();
  if (!request) return null;
  const items = пунктыМенюТекста(request, spell, browserEnvironment(inShell()));
  if (items.length === 0) return null;
  return <ContextMenu x={request.x} y={request.y} items={items} onClose={close} ariaLabel={menuLabel(request)} width={232} />;
}

/** Replaces the browser's menu where the page has its own; Shift keeps the browser's in a browser. */
export function installTextMenu(): () => void {
  const onContextMenu = (event: MouseEvent) => {
    if (event.defaultPrevented) return;
    const target = event.target as Element | null;
    if (target?.closest('.ctx-menu')) return event.preventDefault();
    const shell = inShell();
    if (event.shiftKey && !shell) return;
    const field = target?.closest('input,textarea') ?? null;
    if (isTextField(field)) {
      if (!shell) return;
      event.preventDefault();
      if (field.disabled) return;
      void openTextMenu({ x: event.clientX, y: event.clientY, касание: false, поле: readFieldState(field), выделено: null, ссылка: null });
      return;
    }
    if ((target as HTMLElement | null)?.isContentEditable) return;
    const link = target?.closest('a[href]') as HTMLAnchorElement | null;
    if (link && !link.href.startsWith('javascript:')) {
      event.preventDefault();
      void openTextMenu({ x: event.clientX, y: event.clientY, касание: false, поле: null, выделено: null, ссылка: { адрес: link.href } });
      return;
    }
    const selected = document.getSelection()?.toString() ?? '';
    if (selected !== '') {
      event.preventDefault();
      void openTextMenu({ x: event.clientX, y: event.clientY, касание: false, поле: null, выделено: selected, ссылка: null });
      return;
    }
    if (shell) event.preventDefault();
  };
  document.addEventListener('contextmenu', onContextMenu);
  return () => document.removeEventListener('contextmenu', onContextMenu);
}

/** Mounted once by the frame. */
export function useTextMenuInterception(): void {
  useEffect(() => installTextMenu(), []);
}
