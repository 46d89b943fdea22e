// The dates of the calendar popover, written year-month-day and handled at local noon so that a
// change of daylight-saving time never moves a day.
export const MONTHS = ['январь', 'февраль', 'март', 'апрель', 'май', 'июнь', 'июль', 'август', 'сентябрь', 'октябрь', 'ноябрь', 'декабрь'] as const;
export const WEEKDAYS = ['Пн', 'Вт', 'Ср', 'Чт', 'Пт', 'Сб', 'Вс'] as const;

const DAY = /^(\d{4})-(\d{2})-(\d{2})$/;

export function parseDay(value: string | null | undefined): Date | null {
  const match = value ? DAY.exec(value) : null;
  if (!match) return null;
  const date = new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3]), 12);
  return date.getMonth() === Number(match[2]) - 1 ? date : null;
}

const pad = (value: number) => String(value).padStart(2, '0');
export const writeDay = (date: Date): string => `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;

export const noon = (date: Date): Date => new Date(date.getFullYear(), date.getMonth(), date.getDate(), 12);

const addDays = (date: Date, days: number) => new Date(date.getFullYear(), date.getMonth(), date.getDate() + days, 12);

/** Months later (or earlier), the day kept but cut to the length of the new month. */
export function addMonths(date: Date, months: number): Date {
  const first = new Date(date.getFullYear(), date.getMonth() + months, 1, 12);
  const length = new Date(first.getFullYear(), first.getMonth() + 1, 0, 12).getDate();
  return new Date(first.getFullYear(), first.getMonth(), Math.min(date.getDate(), length), 12);
}

const mondayIndex = (date: Date) => (date.getDay() + 6) % 7;

/** Six weeks from the Monday on or before the first of the month. */
export function monthGrid(month: Date): Date[] {
  const first = new Date(month.getFullYear(), month.getMonth(), 1, 12);
  const start = addDays(first, -mondayIndex(first));
  return Array.from({ length: 42 }, (_, index) => addDays(start, index));
}

/** Where a key moves the focused day; null for keys the grid does not take. */
export function moveDay(date: Date, key: string, shift: boolean): Date | null {
  switch (key) {
    case 'ArrowLeft':
      return addDays(date, -1);
    case 'ArrowRight':
      return addDays(date, 1);
    case 'ArrowUp':
      return addDays(date, -7);
    case 'ArrowDown':
      return addDays(date, 7);
    case 'PageUp':
      return addMonths(date, shift ? -12 : -1);
    case 'PageDown':
      return addMonths(date, shift ? 12 : 1);
    case 'Home':
      return addDays(date, -mondayIndex(date));
    case 'End':
      return addDays(date, 6 - mondayIndex(date));
    default:
      return null;
  }
}

export const sameDay = (a: Date | null, b: Date | null): boolean => !!a && !!b && writeDay(a) === writeDay(b);

export function withinRange(date: Date, min?: string | null, max?: string | null): boolean {
  const day = writeDay(date);
  return (!min || day >= min) && (!max || day <= max);
}

export const longDay = (date: Date): string => date.toLocaleDateString('ru-RU', { day: 'numeric', month: 'long', year: 'numeric' });
export const shortDay = (date: Date): string => date.toLocaleDateString('ru-RU', { day: '2-digit', month: '2-digit', year: 'numeric' });
