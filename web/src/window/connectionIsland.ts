// What the connection island says: silent for a short drop, then the stages of reconnecting, and a
// short "back online" when the link returns after the user could have noticed.
import type { GatewayStatus } from '../services/gateway/gatewayStatus';

export type Stage = 'тихо' | 'подключаемся' | 'нет-связи' | 'снова';
export const QUIET_MS = 2000;
export const LOST_MS = 12_000;
export const BACK_MS = 1600;

/** The stage `elapsed` ms after the link dropped (null while up). */
export const stageWhileDown = (elapsed: number): Stage => (elapsed < QUIET_MS ? 'тихо' : elapsed < LOST_MS ? 'подключаемся' : 'нет-связи');

export interface IslandView {
  title: string;
  second: string | null;
  retry: boolean;
  details: boolean;
  announce: string;
}

const seconds = (until: number | null, now: number): number | null => (until === null ? null : Math.max(0, Math.ceil((until - now) / 1000)));

export function islandView(stage: Stage, status: GatewayStatus, online: boolean, now: number): IslandView | null {
  if (stage === 'тихо') return null;
  if (stage === 'снова') return { title: 'Снова в сети', second: null, retry: false, details: false, announce: 'Снова в сети' };
  const left = seconds(status.следующая, now);
  if (!online || status.причина === 'офлайн') {
    return { title: 'Нет интернета', second: null, retry: false, details: true, announce: 'Нет интернета. Подключимся, как только сеть вернётся' };
  }
  if (status.причина === 'перезапуск') {
    return {
      title: 'Сервер обновляется',
      second: stage === 'нет-связи' && left !== null ? `ещё ${left} с` : null,
      retry: false,
      details: stage === 'нет-связи',
      announce: 'Сервер обновляется. Подключимся сами',
    };
  }
  if (status.причина === 'сервер-просит') {
    return { title: 'Сервер занят', second: left !== null ? `ещё ${left} с` : null, retry: false, details: true, announce: 'Сервер занят. Подключимся сами' };
  }
  if (stage === 'подключаемся') return { title: 'Подключаемся…', second: null, retry: false, details: false, announce: 'Подключаемся к серверу' };
  return {
    title: 'Нет связи',
    second: status.подключаемся ? 'подключаемся…' : left !== null ? `повтор через ${left} с` : null,
    retry: status.подключаемся || left !== null,
    details: true,
    announce: 'Нет связи с сервером. Повторяем автоматически',
  };
}
