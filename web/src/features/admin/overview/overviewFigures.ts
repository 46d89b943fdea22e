// How the overview words its figures: storage and memory sizes, uptime, and the anti-bot state.
import type { Metrics } from '../consoleWire';

const KIB = 1024;
const MIB = 1024 * 1024;

/** Under 1024 "{n} Б", under 1 MiB whole "КБ", else "МБ" with one decimal and a point. */
export function sizeText(bytes: number): string {
  if (bytes < KIB) return `${Math.round(bytes)} Б`;
  if (bytes < MIB) return `${Math.round(bytes / KIB)} КБ`;
  return `${(bytes / MIB).toFixed(1)} МБ`;
}

export function uptimeText(seconds: number): string {
  if (seconds < 60) return `${Math.floor(seconds)} сек`;
  if (seconds < 3600) return `${Math.floor(seconds / 60)} мин`;
  if (seconds < 86_400) return `${Math.floor(seconds / 3600)} ч`;
  return `${Math.floor(seconds / 86_400)} д`;
}

/** A siege overrides everything; three or more accounts at their budget within an hour look like a farm. */
export function antibotState(antibot: Metrics['antibot']): 'Осада' | 'Похоже на ферму' | 'Спокойно' {
  if (antibot.капча?.осада) return 'Осада';
  return antibot.throttledUsers1h >= 3 ? 'Похоже на ферму' : 'Спокойно';
}

/** Memory in use on the machine: total less what is available (or free when that is not sent). */
export function usedMemory(host: Metrics['host']): number {
  return Math.max(0, host.totalMemoryBytes - (host.availableMemoryBytes ?? host.freeMemoryBytes));
}
