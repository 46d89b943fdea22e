// How the calls block words one call: its length, where it ran, its numbers and why it was bad.
import { clientVersionLabel } from '../versions/versionLabel';
import type { Call } from './callsWire';

/** Per-mille as percent: at most one decimal, ru-RU. */
export const perMille = (value: number): string => `${(value / 10).toLocaleString('ru-RU', { maximumFractionDigits: 1 })} %`;

export function callLength(seconds: number): string {
  if (seconds < 60) return `${Math.round(seconds)} с`;
  if (seconds < 3600) return `${Math.floor(seconds / 60)} мин`;
  const hours = Math.floor(seconds / 3600);
  return `${hours} ч ${Math.round((seconds - hours * 3600) / 60)} мин`;
}

const SHELLS: Record<Call['оболочка'], string> = { web: 'сайт', desktop: 'приложение', mobile: 'приложение на телефоне' };
const ENGINES: Record<string, string> = { chromium: 'Chromium', firefox: 'Firefox', webkit: 'Safari' };
const PLATFORMS: Record<string, string> = { windows: 'Windows', macos: 'macOS', linux: 'Linux', android: 'Android', ios: 'iOS' };
const BAD: Record<string, string> = { потери: 'теряются пакеты', задержка: 'большая задержка', замазка: 'звук досинтезирован', переподключения: 'переподключался', обрыв: 'связь оборвалась' };

export function callPlace(call: Call): string {
  const shell = `${SHELLS[call.оболочка]}${call.версия ? ` ${clientVersionLabel(call.версия)}` : ''}`;
  const engine = call.оболочка === 'web' && call.движок ? (ENGINES[call.движок] ?? call.движок) : null;
  const platform = call.платформа ? (PLATFORMS[call.платформа.toLowerCase()] ?? call.платформа) : null;
  return [shell, engine, platform].filter(Boolean).join(' · ');
}

export function callNumbers(call: Call): string {
  const parts = [
    call.потериСрPm !== null ? `потери ${perMille(call.потериСрPm)}${call.потериМаксPm !== null ? ` (пик ${perMille(call.потериМаксPm)})` : ''}` : null,
    call.задержкаМедМс !== null ? `задержка ${call.задержкаМедМс} мс${call.задержкаМаксМс !== null ? ` (пик ${call.задержкаМаксМс})` : ''}` : null,
    call.буферP95Мс !== null ? `буфер ${call.буферP95Мс} мс` : null,
    call.замазкаСрPm !== null && call.замазкаСрPm > 0 ? `досинтез ${perMille(call.замазкаСрPm)}` : null,
    call.переподключений ? `переподключений ${call.переподключений}` : null,
    call.возобновлений ? `лёгких переподключений ${call.возобновлений}` : null,
  ].filter((part) => part !== null);
  return parts.length > 0 ? parts.join(' · ') : 'сеть не замерена — звонок короткий или сборка старая';
}

export const badReasons = (call: Call): string => call.плохо.map((reason) => BAD[reason] ?? reason).join(', ');
