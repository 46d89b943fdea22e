// One tab stop per radio group, tab list or toolbar; the arrow keys move inside it.
import type { KeyboardEvent } from 'react';

export type Axis = 'гориз' | 'верт' | 'обе';

interface ChoiceItem<V extends string> {
  выбран: boolean;
  это: V;
  значения: readonly V[];
  естьВыбранный?: boolean;
  выбрать: (value: V) => void;
  ось?: Axis;
}

export interface RadioItem<V extends string> extends ChoiceItem<V> {
  заперто?: boolean;
}

/** How far a key moves along the given axis: ±1, or the first or last place; null for other keys. */
function step(key: string, ось: Axis): 'first' | 'last' | 1 | -1 | null {
  if (ось !== 'верт' && key === 'ArrowRight') return 1;
  if (ось !== 'верт' && key === 'ArrowLeft') return -1;
  if (ось !== 'гориз' && key === 'ArrowDown') return 1;
  if (ось !== 'гориз' && key === 'ArrowUp') return -1;
  if (key === 'Home') return 'first';
  if (key === 'End') return 'last';
  return null;
}

/** The index a key leads to from `index` among `count`, wrapping; null when the key does not move. */
export function rovingTarget(key: string, index: number, count: number, ось: Axis = 'обе'): number | null {
  const move = step(key, ось);
  if (move === null || count < 1) return null;
  if (move === 'first') return 0;
  if (move === 'last') return count - 1;
  return (index + move + count) % count;
}

const tabStop = (выбран: boolean, first: boolean, естьВыбранный: boolean) => (выбран || (first && !естьВыбранный) ? 0 : -1);

function choiceKeys<V extends string>(item: ChoiceItem<V>, container: string, role: string) {
  return (event: KeyboardEvent<HTMLElement>) => {
    const index = item.значения.indexOf(item.это);
    const next = rovingTarget(event.key, index, item.значения.length, item.ось);
    if (next === null) return;
    event.preventDefault();
    if (item.значения.length < 2 || (next === index && item.выбран)) return;
    const value = item.значения[next];
    item.выбрать(value);
    const group = event.currentTarget.closest(container);
    const target = [...(group?.querySelectorAll<HTMLElement>(`[role="${role}"]`) ?? [])].find((element) => element.dataset.roving === value);
    target?.focus();
  };
}

export const radioGroupProps = (label: string) => ({ role: 'radiogroup', 'aria-label': label }) as const;

export function radioProps<V extends string>(item: RadioItem<V>) {
  const first = item.значения[0] === item.это;
  return {
    role: 'radio',
    'aria-checked': item.выбран,
    'aria-disabled': item.заперто || undefined,
    tabIndex: tabStop(item.выбран, first, item.естьВыбранный ?? true),
    'data-roving': item.это,
    onKeyDown: choiceKeys(item, '[role="radiogroup"]', 'radio'),
  } as const;
}

export const tabListProps = (label: string) => ({ role: 'tablist', 'aria-label': label }) as const;

export function tabProps<V extends string>(item: ChoiceItem<V>) {
  const first = item.значения[0] === item.это;
  return {
    role: 'tab',
    'aria-selected': item.выбран,
    tabIndex: tabStop(item.выбран, first, item.естьВыбранный ?? true),
    'data-roving': item.это,
    onKeyDown: choiceKeys(item, '[role="tablist"]', 'tab'),
  } as const;
}

