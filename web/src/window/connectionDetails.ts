// What the connection details say about a lost link: its title, how long it has been gone, what
// happens next and what the user may check.
import type { GatewayStatus } from '../services/gateway/gatewayStatus';

export type LostKind = 'офлайн' | 'перезапуск' | 'занят' | 'нет-связи';

export interface ConnectionDetailsView {
  title: string;
  gone: string;
  next: string;
  advice: string;
  retryLabel: string;
}

const TITLES: Record<LostKind, string> = {
  офлайн: 'Нет интернета',
  перезапуск: 'Сервер обновляется',
  занят: 'Сервер занят',
  'нет-связи': 'Нет связи с сервером',
};

const ADVICE: Record<LostKind, string> = {
  'нет-связи': 'Проверьте интернет. Если сайты открываются, а QUORIN нет, соединение может резать VPN, прокси или антивирус.',
  офлайн: 'Устройство не в сети. Как только интернет вернётся, QUORIN подключится сам.',
  занят: 'Сервер разгружается и сам назвал срок. Нажимать ничего не нужно.',
  перезапуск: 'Выходит обновление сервера. Обычно это занимает меньше минуты.',
};

export function lostKind(status: GatewayStatus, online: boolean): LostKind {
  if (!online || status.причина === 'офлайн') return 'офлайн';
  if (status.причина === 'перезапуск') return 'перезапуск';
  if (status.причина === 'сервер-просит') return 'занят';
  return 'нет-связи';
}

/** "<m> мин <ss> с" from a minute on, else "<s> с". */
export function goneFor(ms: number): string {
  const total = Math.max(0, Math.floor(ms / 1000));
  const minutes = Math.floor(total / 60);
  const seconds = total % 60;
  return minutes > 0 ? `${minutes} мин ${String(seconds).padStart(2, '0')} с` : `${seconds} с`;
}

export function connectionDetails(status: GatewayStatus, online: boolean, since: number | null, now: number): ConnectionDetailsView {
  const kind = lostKind(status, online);
  const left = status.следующая === null ? null : Math.max(0, Math.ceil((status.следующая - now) / 1000));
  const next =
    kind === 'офлайн'
      ? 'Подключимся, как только сеть вернётся'
      : status.подключаемся
        ? 'Подключаемся прямо сейчас…'
        : left !== null
          ? `Новая попытка через ${left} с`
          : 'Повторяем автоматически';
  return {
    title: TITLES[kind],
    gone: goneFor(since === null ? 0 : now - since),
    next,
    advice: `${ADVICE[kind]} Закрывать приложение не нужно.`,
    retryLabel: status.подключаемся ? 'Подключаемся' : 'Повторить сейчас',
  };
}
