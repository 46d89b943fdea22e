// Named group and server changes that run one at a time across the app, with a time limit.
import { serviceToast } from './toasts';

const running = new Set<string>();
const LIMIT_MS = 20_000;
const LATE = Symbol('late');

/**
 * Resolves to the run's result, or null when refused, late or thrown (each with its one toast).
 * The slot stays taken until the run settles, even after the time limit, so a repeat cannot overlap it.
 */
export async function runSingle<T>(name: string, run: () => Promise<T>): Promise<T | null> {
  if (running.has(name)) {
    serviceToast(`одно-${name}`, 'Действие ещё выполняется', 'Дождитесь завершения предыдущего действия перед повтором.', { тон: 'отказ' });
    return null;
  }
  running.add(name);
  const job = (async () => run())();
  const release = () => void running.delete(name);
  job.then(release, release);
  let timer: ReturnType<typeof setTimeout> | undefined;
  try {
    const result = await Promise.race([job, new Promise<typeof LATE>((resolve) => (timer = setTimeout(() => resolve(LATE), LIMIT_MS)))]);
    if (result !== LATE) return result;
    serviceToast(`одно-${name}-поздно`, 'Ответ не получен вовремя', 'Состояние действия пока неизвестно. Проверьте его перед повтором.');
    return null;
  } catch {
    serviceToast(`одно-${name}-сбой`, 'Не удалось подтвердить действие', 'Проверьте текущее состояние перед повтором.');
    return null;
  } finally {
    clearTimeout(timer);
  }
}
