// What this build of the program brings, shown once after it replaced an older one.
export interface ReleaseRecord {
  version: string;
  /** ISO date of the release, read in UTC. */
  date: string;
  items: readonly string[];
}

export const RUNNING_RELEASE: ReleaseRecord = Object.freeze({
  version: '0.8.52',
  date: '2026-12-17',
  items: Object.freeze([
    'Новое окно настроек: все разделы в одном месте, с поиском.',
    'Сцена звонка: участники, демонстрация экрана и управление звонком на одном экране.',
    'Уведомления о сообщениях и звонках приходят и тогда, когда окно свёрнуто.',
  ]),
});
