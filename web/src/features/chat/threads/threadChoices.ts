// The choices of a thread's settings: when it hides after going quiet, and its slow mode.
import { THREAD_LIMITS } from '../../../shared/limits';

export const ARCHIVE_CHOICES: readonly { minutes: 60 | 1440 | 4320 | 10080; label: string }[] = [
  { minutes: 60, label: '1 час' },
  { minutes: 1440, label: '24 часа' },
  { minutes: 4320, label: '3 дня' },
  { minutes: 10080, label: '7 дней' },
];

const SLOWMODE_STEPS: readonly [number, string][] = [
  [0, 'Выкл.'],
  [5, '5 с'],
  [10, '10 с'],
  [15, '15 с'],
  [30, '30 с'],
  [60, '1 мин'],
  [120, '2 мин'],
  [300, '5 мин'],
  [600, '10 мин'],
  [900, '15 мин'],
  [1800, '30 мин'],
  [3600, '1 ч'],
  [7200, '2 ч'],
  [21600, '6 ч'],
];

/** The slow-mode steps up to the threads' ceiling, with the current value when it is not a step. */
export function slowmodeChoices(current: number): { seconds: number; label: string }[] {
  const steps = SLOWMODE_STEPS.filter(([seconds]) => seconds <= THREAD_LIMITS.slowmode).map(([seconds, label]) => ({ seconds, label }));
  if (!steps.some((step) => step.seconds === current)) steps.push({ seconds: current, label: `${current} с` });
  return steps.sort((a, b) => a.seconds - b.seconds);
}

export const archiveLabel = (minutes: number, channelDefault: number): string => {
  const label = ARCHIVE_CHOICES.find((choice) => choice.minutes === minutes)?.label ?? `${minutes} мин`;
  return minutes === channelDefault ? `${label} (как в канале)` : label;
};
