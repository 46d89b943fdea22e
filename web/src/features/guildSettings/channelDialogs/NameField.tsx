// The name field of a channel or category, with the chooser of the icon its name starts with.
import { Smiley, X } from '@phosphor-icons/react';
import { useId, useRef, useState, type KeyboardEvent } from 'react';
import { chunkPart } from '../../../kit/chunks';
import { nameIcon, withNameIcon } from './nameIcon';

const EmojiPicker = chunkPart<{ at: { x: number; y: number }; onPick(code: string): void; onClose(): void }>('эмодзи', 'EmojiPicker');
const NAME_MAX = 64;

export interface NameFieldProps {
  label: string;
  /** The chooser's name: what it picks the icon of. */
  chooser: string;
  value: string;
  placeholder?: string;
  onChange(next: string): void;
  onKeyDown?(event: KeyboardEvent<HTMLInputElement>): void;
}

export function NameField({ label, chooser, value, placeholder, onChange, onKeyDown }: NameFieldProps) {
  const id = useId();
  const button = useRef<HTMLButtonElement>(null);
  const [picker, setPicker] = useState<{ x: number; y: number } | null>(null);
  const icon = nameIcon(value);
  return (
    <div className="cd-field">
      <label htmlFor={id}>{label}</label>
      <span className="cd-name">
        <button
          ref={button}
          type="button"
          className="icon-button cd-name-icon"
          aria-label={chooser}
          aria-expanded={picker !== null}
          data-tip={chooser}
          onClick={() => {
            const box = button.current?.getBoundingClientRect();
            setPicker(picker ? null : { x: box?.left ?? 0, y: box?.bottom ?? 0 });
          }}
        >
          {icon ?? <Smiley size={20} aria-hidden="true" />}
        </button>
        <input id={id} value={value} maxLength={NAME_MAX} placeholder={placeholder} onChange={(event) => onChange(event.target.value)} onKeyDown={onKeyDown} />
        {icon ? (
          <button type="button" className="icon-button" aria-label="Убрать значок" data-tip="Убрать значок" onClick={() => onChange(withNameIcon(value, null))}>
            <X size={16} aria-hidden="true" />
          </button>
        ) : null}
      </span>
      {picker ? (
        <EmojiPicker
          at={picker}
          onPick={(code) => {
            // A server's own emoji is a picture, not a character a name can start with.
            if (nameIcon(code) === code) onChange(withNameIcon(value, code));
            setPicker(null);
            button.current?.focus();
          }}
          onClose={() => setPicker(null)}
        />
      ) : null}
    </div>
  );
}
