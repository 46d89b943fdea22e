// The page's own menu on text fields, selections and links: editing, the clipboard and spelling.
// Its own chunk: the page loads it on first use or in idle time (see textMenuInterception).
import { Component, type ReactNode } from 'react';
import { create } from 'zustand';
import { isDesktopShell } from '../../services/bridge/nativeBridge';
import { ContextMenu } from './ContextMenu';
import { browserEnvironment } from './fieldActions';
import { spellcheckWord, warmSpellcheck, type SpellVerdict } from './spellcheck';
import { textMenuFailed } from './textMenuInterception';
import { menuLabel, пунктыМенюТекста, type TextMenuRequest } from './textMenuItems';

const SPELL_WAIT_MS = 80;
const useTextMenu = create<{ request: TextMenuRequest | null; spell: SpellVerdict | null }>(() => ({ request: null, spell: null }));
let numbers = 0;

/**
 * Opens the menu; a misspelled word waits up to 80 ms for its suggestions. A checker slower than
 * that still adds its rows to the menu open for that word.
 */
export async function openTextMenu(request: Omit<TextMenuRequest, 'номер'>): Promise<void> {
  numbers += 1;
  const номер = numbers;
  const word = request.поле?.слово?.текст;
  const asked = word ? spellcheckWord(word) : null;
  const verdict = asked ? await Promise.race([asked, new Promise<null>((resolve) => setTimeout(() => resolve(null), SPELL_WAIT_MS))]) : null;
  if (номер !== numbers) return;
  useTextMenu.setState({ request: { ...request, номер }, spell: verdict });
  if (asked && verdict === null) {
    void asked.then((late) => {
      if (useTextMenu.getState().request?.номер === номер) useTextMenu.setState({ spell: late });
    });
  }
}

const close = () => useTextMenu.setState({ request: null, spell: null });

class TextMenuGuard extends Component<{ children: ReactNode }, { failed: boolean }> {
  state = { failed: false };
  static getDerivedStateFromError() {
    return { failed: true };
  }
  componentDidCatch(error: unknown) {
    console.error('QUORIN: меню текста не открылось:', error);
    // The browser's own menu is better than none.
    textMenuFailed();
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
  const items = пунктыМенюТекста(request, spell, browserEnvironment(isDesktopShell()));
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

export { warmSpellcheck };
