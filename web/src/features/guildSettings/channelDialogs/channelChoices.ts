// The slow-mode and thread auto-archive choices of a channel's settings.
import type { SelectOption } from '../../../kit/SelectBox';

const option = ([value, label]: [number, string]): SelectOption => ({ value: String(value), label });

export const SLOWMODE_OPTIONS: readonly SelectOption[] = (
  [
    [0, 'Выключен'], [5, '5 секунд'], [10, '10 секунд'], [15, '15 секунд'], [30, '30 секунд'], [60, '1 минута'], [120, '2 минуты'],
    [300, '5 минут'], [600, '10 минут'], [900, '15 минут'], [1800, '30 минут'], [3600, '1 час'], [7200, '2 часа'], [21600, '6 часов'],
  ] as [number, string][]
).map(option);

export const ARCHIVE_OPTIONS: readonly SelectOption[] = ([[60, '1 час'], [1440, '24 часа'], [4320, '3 дня'], [10080, '7 дней']] as [number, string][]).map(option);

/** The choices with the current value added when it is not one of them, so it still shows. */
export function withCurrent(options: readonly SelectOption[], value: number): readonly SelectOption[] {
  if (options.some((entry) => entry.value === String(value))) return options;
  return [...options, { value: String(value), label: `${value}` }].sort((a, b) => Number(a.value) - Number(b.value));
}
