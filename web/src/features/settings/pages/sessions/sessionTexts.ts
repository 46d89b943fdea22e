// How a session row reads: its kind of device, its times relative to now.
import { склонение } from '../../../../shared/text';
import type { SessionRow } from '../../../../shared/wire/account';
import { systemOf } from './deviceName';

export type DeviceKind = 'phone' | 'computer' | 'browser';

export function deviceKind(row: Pick<SessionRow, 'agent' | 'client'>): DeviceKind {
  const system = systemOf(row.agent ?? '');
  if (system === 'Android' || system === 'iPhone' || system === 'iPad') return 'phone';
  if (system || row.client === 'app') return 'computer';
  return 'browser';
}

export function relativeTime(iso: string, now: number): string {
  const at = Date.parse(iso);
  if (!Number.isFinite(at)) return 'неизвестно когда';
  const ago = Math.max(0, now - at);
  if (ago < 60_000) return 'только что';
  if (ago < 3_600_000) return `${Math.floor(ago / 60_000)} мин назад`;
  if (ago < 86_400_000) return `${Math.floor(ago / 3_600_000)} ч назад`;
  if (ago < 30 * 86_400_000) return `${Math.floor(ago / 86_400_000)} дн назад`;
  return new Intl.DateTimeFormat('ru-RU', { day: 'numeric', month: 'long', year: 'numeric' }).format(new Date(at));
}

export const clientWord = (row: Pick<SessionRow, 'client'>) => (row.client === 'app' ? 'приложение' : 'браузер');

export function othersText(others: number, more: boolean): string {
  if (more) return 'Закроет все другие входы — останется только это устройство.';
  if (others > 0) return `Закроет ${others} ${склонение(others, ['другой вход', 'других входа', 'других входов'])} — останется только это устройство.`;
  return 'Других входов сейчас нет. Кнопка пригодится, если вы забыли выйти на чужом компьютере.';
}
