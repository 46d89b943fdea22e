// The chosen people as chips in front of the search box. The list under the field keeps its rows in
// place while the field grows or shrinks, and a new chip brings the field's end into view.
import { useEffect, useLayoutEffect, useRef, type RefObject } from 'react';
import { Avatar } from '../../../kit/Avatar';

export interface ChosenPerson {
  steamId64: string;
  name: string;
  avatar: string | null;
}

export interface PersonFieldProps {
  фишки: readonly ChosenPerson[];
  запрос: string;
  задатьЗапрос: (text: string) => void;
  снять: (id: string) => void;
  onEnter: () => void;
  подсказка: string;
  имяПоля: string;
  /** The scrolling list of people under the field. */
  список: RefObject<HTMLElement | null>;
  disabled?: boolean;
}

const firstEnabledRow = (list: HTMLElement | null) => list?.querySelector<HTMLElement>('[role="option"]:not([aria-disabled="true"])') ?? null;

export function PersonField({ фишки, запрос, задатьЗапрос, снять, onEnter, подсказка, имяПоля, список: listRef, disabled = false }: PersonFieldProps) {
  const box = useRef<HTMLDivElement>(null);
  const input = useRef<HTMLInputElement>(null);
  const height = useRef<number | null>(null);
  const count = useRef(фишки.length);

  // The box is the list's combobox: the list finds its way back here through aria-controls.
  useEffect(() => {
    const id = listRef.current?.id;
    if (id) input.current?.setAttribute('aria-controls', id);
  });

  useLayoutEffect(() => {
    const field = box.current;
    if (!field) return;
    const now = field.offsetHeight;
    const list = listRef.current;
    if (height.current !== null && list && now !== height.current) list.scrollTop += now - height.current;
    height.current = now;
    if (фишки.length > count.current) field.scrollTop = field.scrollHeight;
    count.current = фишки.length;
  }, [фишки.length, listRef]);

  return (
    <div
      ref={box}
      className="person-field"
      onMouseDown={(event) => {
        if (event.target !== event.currentTarget) return;
        event.preventDefault();
        input.current?.focus();
      }}
    >
      {фишки.map((person) => (
        <span key={person.steamId64} className="person-chip">
          <Avatar name={person.name} seed={person.steamId64} src={person.avatar} size={16} />
          <span className="person-chip-name">{person.name}</span>
          <button type="button" className="person-chip-remove" aria-label={`Убрать ${person.name}`} disabled={disabled} onClick={() => снять(person.steamId64)}>
            ×
          </button>
        </span>
      ))}
      <input
        ref={input}
        className="person-search"
        role="combobox"
        aria-expanded="true"
        aria-autocomplete="list"
        aria-label={имяПоля}
        placeholder={подсказка}
        value={запрос}
        disabled={disabled}
        autoFocus
        spellCheck={false}
        onChange={(event) => задатьЗапрос(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Enter') {
            event.preventDefault();
            onEnter();
          } else if (event.key === 'Backspace' && запрос === '' && фишки.length > 0) {
            event.preventDefault();
            снять(фишки[фишки.length - 1].steamId64);
          } else if (event.key === 'ArrowDown') {
            const row = firstEnabledRow(listRef.current);
            if (!row) return;
            event.preventDefault();
            row.focus();
          }
        }}
      />
    </div>
  );
}
