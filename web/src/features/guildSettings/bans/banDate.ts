// A ban's date: day and month name this year, with the year otherwise; the tip is the full moment.
const dayMonth = new Intl.DateTimeFormat('ru-RU', { day: 'numeric', month: 'long' });
const withYear = new Intl.DateTimeFormat('ru-RU', { day: 'numeric', month: 'long', year: 'numeric' });
const full = new Intl.DateTimeFormat('ru-RU', { dateStyle: 'long', timeStyle: 'short' });

export function banDate(text: string, now = new Date()): { label: string; tip: string } {
  const date = new Date(text);
  return { label: (date.getFullYear() === now.getFullYear() ? dayMonth : withYear).format(date), tip: full.format(date) };
}
