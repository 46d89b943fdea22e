// What the portal decides before anything is sent: whether an events address can be delivered to,
// what the catalogue still asks of a bot, and how registered commands and counts read.
import { склонение } from '../../../shared/text';
import type { BotApplication, OwnerCommands } from '../../../shared/wire/bots';

export const APPS_LIMIT = 20;
export const CATALOG_DESCRIPTION = 20;

/** An https address on port 443 (or none given); anything else is refused before sending. */
export function eventsUrlAccepted(text: string): boolean {
  try {
    const url = new URL(text.trim());
    return url.protocol === 'https:' && (url.port === '' || url.port === '443');
  } catch {
    return false;
  }
}

export function catalogRequirements(app: BotApplication): { label: string; met: boolean }[] {
  return [
    { label: 'Бот публичный (раздел «Бот»)', met: app.public },
    { label: 'У приложения есть значок', met: app.icon !== null },
    { label: `Описание не короче ${CATALOG_DESCRIPTION} знаков`, met: [...app.description.trim()].length >= CATALOG_DESCRIPTION },
    { label: 'Токен действует', met: app.tokenActive },
  ];
}

export const catalogEligible = (app: BotApplication): boolean => catalogRequirements(app).every((item) => item.met) && app.catalogBlockedAt === null;

const TYPE_WORDS: Record<string, string> = { string: 'текст', integer: 'число', boolean: 'да/нет', user: 'участник', channel: 'канал' };

export const optionsLine = (command: OwnerCommands['items'][number]): string =>
  command.options.map((option) => `${option.name} — ${TYPE_WORDS[option.type] ?? option.type}${option.required ? ', обязательно' : ''}`).join(' · ');

export const serversText = (count: number): string => `${count} ${склонение(count, ['сервер', 'сервера', 'серверов'])}`;

export function eventsSavedText(installations: number | null): string {
  if (installations === null) return 'Адрес подтверждён.';
  if (installations === 0) return 'Адрес сохранён. Новые установки возьмут его сами.';
  return `Адрес сохранён и передан ${installations} ${склонение(installations, ['установке', 'установкам', 'установкам'])}.`;
}

export const EVENT_TEST_TEXTS = {
  acknowledged: 'Программа ответила 2xx — адрес работает и подпись принята.',
  refused: 'Программа отказала (4xx). Проверьте адрес и проверку подписи.',
  retryable: 'Программа не ответила вовремя или ответила 5xx/429. Повторите позже.',
  unknown: 'Ответ не получен: соединение оборвалось или адрес недоступен.',
} as const;
