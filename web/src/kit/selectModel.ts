// The arithmetic of the drop-down select: which option is chosen, where type-ahead lands, where
// the list goes on screen and which rows of a long list are drawn.
import type { ReactNode } from 'react';

export interface SelectOption {
  value: string;
  label: string;
  hint?: string;
  ico?: ReactNode;
  знак?: { узел: ReactNode; имя: string };
  disabled?: boolean;
}

export interface SelectGroup {
  группа: string;
  пункты: readonly SelectOption[];
}

export type SelectOptions = readonly SelectOption[] | readonly SelectGroup[];

export const WINDOW_AFTER = 60;
const ROW = 36;
const ROW_TOUCH = 44;
const ROW_GAP = 2;
const OVERSCAN = 6;

const isGroup = (entry: SelectOption | SelectGroup): entry is SelectGroup => 'пункты' in entry;

export const isPlaceholder = (option: SelectOption): boolean => option.value === '' && !!option.disabled;

/** The options as listed, in order, without the placeholder. */
export function listedOptions(options: SelectOptions): SelectOption[] {
  const all = (options as readonly (SelectOption | SelectGroup)[]).flatMap((entry) => (isGroup(entry) ? entry.пункты : [entry]));
  return all.filter((option) => !isPlaceholder(option));
}

export const isGrouped = (options: SelectOptions): boolean => (options as readonly (SelectOption | SelectGroup)[]).some(isGroup);

function placeholderOption(options: SelectOptions): SelectOption | undefined {
  return (options as readonly (SelectOption | SelectGroup)[]).flatMap((entry) => (isGroup(entry) ? entry.пункты : [entry])).find(isPlaceholder);
}

/** The chosen option: the one with the value, else the first one when there is no placeholder. */
export function chosenOption(options: SelectOptions, value: string): SelectOption | null {
  const listed = listedOptions(options);
  const match = listed.find((option) => option.value === value);
  if (match) return match;
  return placeholderOption(options) ? null : (listed[0] ?? null);
}

/** What the closed button says. */
export function buttonLabel(options: SelectOptions, value: string, placeholder: string): string {
  return chosenOption(options, value)?.label ?? placeholderOption(options)?.label ?? placeholder;
}

/** The next enabled index from `from` in the direction, wrapping; `from` −1 starts before the first. */
export function nextEnabled(options: readonly SelectOption[], from: number, direction: 1 | -1): number {
  const count = options.length;
  for (let step = 1; step <= count; step += 1) {
    const index = (((from + direction * step) % count) + count) % count;
    if (!options[index].disabled) return index;
  }
  return -1;
}

export const firstEnabled = (options: readonly SelectOption[]): number => nextEnabled(options, -1, 1);
export const lastEnabled = (options: readonly SelectOption[]): number => nextEnabled(options, 0, -1);

const typedLabel = (label: string) => label.trim().toLowerCase().replace(/^[#@]/, '');

/** The next enabled option after the cursor whose label starts with the typed character. */
export function typeAhead(options: readonly SelectOption[], cursor: number, character: string): number {
  const wanted = character.toLowerCase();
  const count = options.length;
  for (let step = 1; step <= count; step += 1) {
    const index = (((cursor + step) % count) + count) % count;
    if (!options[index].disabled && typedLabel(options[index].label).startsWith(wanted)) return index;
  }
  return -1;
}

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface ListPlace {
  left: number;
  top: number;
  width: number;
  minWidth: number;
  maxWidth: number;
  maxHeight: number;
  above: boolean;
}

const EDGE = 8;
const GAP = 6;
const ROOM_BELOW = 260;
const HEIGHT_MAX = 240;
const MIN_WIDTH = 200;
const WIDTH_MAX = 480;

/** Where the open list goes for a button in the window, given the list's natural width and height. */
export function listPlacement(button: Box, viewport: { width: number; height: number }, content: { width: number; height: number }, touch: boolean): ListPlace {
  const minWidth = Math.max(button.width, MIN_WIDTH);
  const maxWidth = Math.max(minWidth, Math.min(viewport.width - 2 * EDGE, WIDTH_MAX));
  const width = touch ? minWidth : Math.min(maxWidth, Math.max(minWidth, content.width));
  const rightAligned = width > button.width && button.left + button.width / 2 > viewport.width / 2;
  const left = Math.max(EDGE, rightAligned ? button.left + button.width - width : button.left);
  const below = viewport.height - (button.top + button.height);
  const above = button.top;
  const up = below < ROOM_BELOW && above > below;
  const maxHeight = Math.max(0, Math.min(HEIGHT_MAX, (up ? above : below) - GAP - 12));
  const height = Math.min(maxHeight, content.height);
  const top = up ? button.top - GAP - height : button.top + button.height + GAP;
  return { left, top, width, minWidth, maxWidth, maxHeight, above: up };
}

export const windowed = (options: SelectOptions, wrapLabel: boolean): boolean => !wrapLabel && !isGrouped(options) && listedOptions(options).length > WINDOW_AFTER;

export const rowHeight = (touch: boolean): number => (touch ? ROW_TOUCH : ROW) + ROW_GAP;

/** The rows drawn for a scroll position: six before the first visible row to six after the last. */
export function renderedRange(scrollTop: number, viewHeight: number, count: number, row: number): { from: number; to: number } {
  const first = Math.floor(scrollTop / row);
  const last = Math.ceil((scrollTop + viewHeight) / row) - 1;
  return { from: Math.max(0, first - OVERSCAN), to: Math.min(count - 1, last + OVERSCAN) };
}

/** The three widest labels (the hint counts, a badge counts three), drawn unseen to hold the width. */
export function widestOptions(options: readonly SelectOption[]): SelectOption[] {
  const size = (option: SelectOption) => option.label.length + (option.hint?.length ?? 0) + (option.знак ? 3 : 0);
  return [...options].sort((a, b) => size(b) - size(a)).slice(0, 3);
}
