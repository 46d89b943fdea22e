// Hand joins and farewells within the last ten seconds: moving back and forth too often is refused.
import { ГОЛОС_ВХОДОВ_ЗА_ОКНО, ГОЛОС_ОКНО_ВХОДОВ_МС } from '../../shared/wire/voice';

let entries: number[] = [];

export function countJoinStep(now = Date.now()): void {
  entries.push(now);
}

/** The wait in whole seconds before a join of that cost fits the window, or 0 when it fits now. */
export function joinWaitSeconds(cost: number, now = Date.now()): number {
  entries = entries.filter((at) => now - at < ГОЛОС_ОКНО_ВХОДОВ_МС);
  const over = entries.length + cost - ГОЛОС_ВХОДОВ_ЗА_ОКНО;
  if (cost <= 0 || over <= 0) return 0;
  const freeAt = entries[over - 1] + ГОЛОС_ОКНО_ВХОДОВ_МС;
  return Math.max(1, Math.ceil((freeAt - now) / 1000));
}

export function resetJoinRate(): void {
  entries = [];
}
