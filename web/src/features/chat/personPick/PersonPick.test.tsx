import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useRef, useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { PersonField, PersonList, PersonRow, type PickedPerson } from './PersonPick';
import { secondLine } from './PersonRow';

const people = (count: number): PickedPerson[] => Array.from({ length: count }, (_, n) => ({ steamId64: `7656119800000${String(n).padStart(4, '0')}`, name: `Человек ${n}`, avatar: null }));

function Picker({ pool, onEnter = () => undefined, refused = () => null }: { pool: PickedPerson[]; onEnter?: () => void; refused?: (person: PickedPerson) => string | null }) {
  const list = useRef<HTMLDivElement>(null);
  const [chosen, setChosen] = useState<PickedPerson[]>(pool.slice(0, 2));
  const [query, setQuery] = useState('');
  const toggle = (person: PickedPerson) => setChosen((now) => (now.includes(person) ? now.filter((one) => one !== person) : [...now, person]));
  return (
    <>
      <PersonField
        фишки={chosen.map((person) => ({ ...person, avatar: person.avatar }))}
        запрос={query}
        задатьЗапрос={setQuery}
        снять={(id) => setChosen((now) => now.filter((person) => person.steamId64 !== id))}
        onEnter={onEnter}
        подсказка="Кому написать?"
        имяПоля="Кому написать"
        список={list}
      />
      <PersonList
        элементы={pool}
        прокрутка={list}
        имя="С кем начать разговор"
        строка={(person) => <PersonRow к={person} отмечен={chosen.includes(person)} нельзя={refused(person)} переключить={() => toggle(person)} />}
      />
    </>
  );
}

// The page has no layout here: the list is given a height, and scrolling into view does nothing.
const height = Object.getOwnPropertyDescriptor(Element.prototype, 'clientHeight')!;
beforeEach(() => {
  Object.defineProperty(Element.prototype, 'clientHeight', {
    configurable: true,
    get(this: Element) {
      return this.classList.contains('person-list') ? 420 : 0;
    },
  });
  Element.prototype.scrollIntoView = () => undefined;
});
afterEach(() => {
  cleanup();
  Object.defineProperty(Element.prototype, 'clientHeight', height);
});

const field = () => screen.getByRole('combobox', { name: 'Кому написать' });
const rows = () => screen.getAllByRole('option');
const key = (element: Element, name: string) => act(() => void fireEvent.keyDown(element, { key: name }));

describe('the person picker', () => {
  it('Backspace in an empty box takes the last chip off; a chip has its own remove button; Enter asks the dialog to go on', () => {
    const onEnter = vi.fn();
    render(<Picker pool={people(5)} onEnter={onEnter} />);
    expect(document.activeElement).toBe(field());
    key(field(), 'Backspace');
    expect(screen.queryByRole('button', { name: 'Убрать Человек 1' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Убрать Человек 0' }));
    expect(rows().filter((row) => row.getAttribute('aria-selected') === 'true')).toHaveLength(0);
    key(field(), 'Enter');
    expect(onEnter).toHaveBeenCalledOnce();
  });

  it('ArrowDown goes to the first row that can be picked; a refused row explains itself and does not toggle', () => {
    render(<Picker pool={people(5)} refused={(person) => (person.name === 'Человек 0' ? 'В группе не больше 10 человек' : null)} />);
    key(field(), 'ArrowDown');
    expect(document.activeElement).toBe(rows()[1]);
    fireEvent.click(rows()[0]);
    expect(rows()[0].getAttribute('aria-selected')).toBe('true');
    expect(rows()[0].getAttribute('title')).toBe('В группе не больше 10 человек');
  });

  it('one row is in the tab order; arrows, Home and End move it; ArrowUp on the first row goes back to the box', () => {
    render(<Picker pool={people(5)} />);
    const tabbable = () => rows().filter((row) => row.tabIndex === 0);
    expect(tabbable()).toEqual([rows()[0]]);
    act(() => rows()[0].focus());
    key(rows()[0], 'End');
    expect(document.activeElement).toBe(rows()[4]);
    expect(tabbable()).toEqual([rows()[4]]);
    key(rows()[4], 'ArrowUp');
    key(rows()[3], 'Home');
    expect(document.activeElement).toBe(rows()[0]);
    key(rows()[0], 'ArrowUp');
    expect(document.activeElement).toBe(field());
  });

  it('above 24 people the list is windowed and still brings the focused row in and focuses it', async () => {
    render(<Picker pool={people(200)} />);
    expect(rows().length).toBeLessThan(200);
    act(() => rows()[0].focus());
    key(rows()[0], 'End');
    await vi.waitFor(() => expect(document.activeElement?.textContent).toContain('Человек 199'), { timeout: 1000 });
  });

  it.each<[string, Partial<PickedPerson>, string | null, string | null, string]>([
    ['a nickname of its own', {}, 'Верунчик', 'играет', 'Человек 0'],
    ['what they do now', { username: 'vera' }, null, 'В голосовом канале «Гостиная»', 'В голосовом канале «Гостиная»'],
    ['the handle', { username: 'vera' }, null, null, '@vera'],
    ['a friend', { друг: true }, null, null, 'Друг'],
    ['someone from a conversation', {}, null, null, 'Общая переписка'],
  ])('the second line shows %s', (_case, extra, nickname, now, line) => {
    expect(secondLine({ ...people(1)[0], ...extra }, nickname, now)).toBe(line);
  });
});
