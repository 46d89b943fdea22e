// Slow mode as words after "раз в": "выключен", seconds, minutes (with seconds under ten minutes), or
// hours with minutes, each with its Russian plural in the accusative ("раз в 1 минуту").
import { countWithWord } from './text';

const SECONDS = ['секунду', 'секунды', 'секунд'] as const;
const MINUTES = ['минуту', 'минуты', 'минут'] as const;
const HOURS = ['час', 'часа', 'часов'] as const;

export function slowmodeWords(seconds: number): string {
  if (seconds <= 0) return 'выключен';
  if (seconds < 60) return countWithWord(seconds, SECONDS);
  if (seconds < 3600) {
    if (seconds % 60 === 0 || seconds >= 600) return countWithWord(Math.round(seconds / 60), MINUTES);
    return `${countWithWord(Math.floor(seconds / 60), MINUTES)} ${countWithWord(seconds % 60, SECONDS)}`;
  }
  const hours = Math.floor(seconds / 3600);
  const minutes = Math.round((seconds % 3600) / 60);
  if (minutes === 0) return countWithWord(hours, HOURS);
  if (minutes === 60) return countWithWord(hours + 1, HOURS);
  return `${countWithWord(hours, HOURS)} ${countWithWord(minutes, MINUTES)}`;
}
