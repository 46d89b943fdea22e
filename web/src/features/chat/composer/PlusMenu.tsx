// The composer's "+" button and its small menu of further actions: attach a file, create a poll
// and, where the row has no room for them, the GIF and sticker pickers.
import { Plus } from '@phosphor-icons/react';
import { useCallback, useEffect, useRef, useState, type RefObject } from 'react';
import { usePickerClosing } from '../expressions/usePickerClosing';

export type PlusAction = 'attach' | 'poll' | 'gif' | 'stickers';

export interface PlusItem {
  id: PlusAction;
  label: string;
  disabled: boolean;
  /** Why the item is disabled. */
  tip?: string;
}

export interface PlusMenuProps {
  narrow: boolean;
  disabled: boolean;
  items: readonly PlusItem[];
  onPick: (action: PlusAction) => void;
  /** The page's upload command, aimed at this button: it opens the file picker without the menu. */
  onUploadCommand: () => void;
}

const hidden = (label: string) => `Скрыть ${label.charAt(0).toLowerCase()}${label.slice(1)}`;

function MenuBox({ items, button, onPick, onClose }: { items: readonly PlusItem[]; button: RefObject<HTMLButtonElement | null>; onPick: (action: PlusAction) => void; onClose: () => void }) {
  const box = useRef<HTMLDivElement>(null);
  usePickerClosing(box, onClose, button);
  useEffect(() => box.current?.querySelector<HTMLButtonElement>('button:not(:disabled)')?.focus(), []);
  return (
    <div ref={box} className="composer-plus-menu" role="group" aria-label="Дополнительные действия с сообщением">
      {items.map((item) => (
        <button
          key={item.id}
          type="button"
          disabled={item.disabled}
          title={item.disabled ? item.tip : undefined}
          onClick={() => {
            onClose();
            onPick(item.id);
          }}
        >
          {item.label}
        </button>
      ))}
    </div>
  );
}

export function PlusMenu({ narrow, disabled, items, onPick, onUploadCommand }: PlusMenuProps) {
  const [open, setOpen] = useState(false);
  const button = useRef<HTMLButtonElement>(null);
  const close = useCallback(() => setOpen(false), []);
  const label = narrow ? 'Дополнительные действия' : 'Вложение и опрос';
  useEffect(() => {
    const element = button.current;
    if (!element) return;
    const onCommand = () => onUploadCommand();
    element.addEventListener('shortcut-command', onCommand);
    return () => element.removeEventListener('shortcut-command', onCommand);
  }, [onUploadCommand]);
  const shown = open && !disabled;
  return (
    <>
      <button
        ref={button}
        type="button"
        className="composer-plus"
        data-shortcut="upload"
        data-shortcut-command=""
        aria-label={shown ? hidden(label) : label}
        aria-expanded={shown}
        data-tip={shown ? hidden(label) : label}
        disabled={disabled}
        onClick={() => setOpen((value) => !value)}
      >
        <Plus size={20} aria-hidden="true" />
      </button>
      {shown ? <MenuBox items={items} button={button} onPick={onPick} onClose={close} /> : null}
    </>
  );
}
