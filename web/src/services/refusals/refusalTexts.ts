// Turns the service's refusals and the client's own failures into the sentences a person reads, so
// that one refusal always reads the same way everywhere.
import type { RequestOutcome } from '../api/apiClient';
import { КОДЫ_ОТКАЗА, STICKER_FILE_REASONS } from './codeTable';

export type Refusal = Record<string, unknown> | null | undefined;
type Outcome = Pick<RequestOutcome, 'status' | 'отказ' | 'ждатьМс' | 'почему'>;

export const ATTACHMENT_SECURITY_REFUSAL = 'Windows не подтвердила безопасность вложения. Файл не сохранён.';
export const CAPTCHA_RETRY_MESSAGE = 'Проверка не завершилась. Попробуйте снова.';
export const ТЕКСТ_ОТКАЗА_ВХОДА =
  'Не удалось завершить вход в приложение. Данные входа могли не сохраниться. Нажмите «Повторить».';

function число(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) ? value : null;
}

export function путьВыше(refusal: Refusal): string | null {
  const next = число(refusal?.next);
  const max = число(refusal?.max);
  if (next === null || max === null || next <= max) return null;
  const level = refusal?.level;
  const boost = typeof level === 'string' ? /^буст (\d+)$/.exec(level) : null;
  const phrase = level === 'подписка' ? 'с подпиской' : boost ? `на ${boost[1]} уровне сервера` : 'уровнем выше';
  return ` Сейчас доступно ${max}, ${phrase} — ${next}.`;
}

export function текстКодаОтказа(refusal: Refusal): string | null {
  const code = refusal?.error;
  if (typeof code !== 'string') return null;
  const text = КОДЫ_ОТКАЗА.get(code);
  if (text === undefined) return null;
  return text + (путьВыше(refusal) ?? '');
}

export function текстОграничения(refusal: Refusal): string | null {
  if (refusal?.error !== 'standing') return null;
  const message = typeof refusal.message === 'string' ? refusal.message.trim() : '';
  const base = (message === '' ? 'Действие недоступно из-за ограничения учётной записи' : message).replace(/[.\s]+$/u, '');
  return `${base}. Подробности и обжалование — в настройках, раздел «Репутация».`;
}

export function ждатьМс(refusal: Refusal): number {
  for (const value of [refusal?.retryAfterMs, refusal?.retryMs]) {
    const ms = число(value);
    if (ms !== null && ms > 0) return ms;
  }
  return 0;
}

export function человечноеОжидание(ms: number): string {
  const s = Math.ceil(ms / 1000);
  if (s < 60) return `${s} с`;
  const m = Math.ceil(s / 60);
  if (m < 60) return `${m} мин`;
  const h = Math.floor(m / 60);
  const r = m % 60;
  return r === 0 ? `${h} ч` : `${h} ч ${r} мин`;
}

/** "через" and the wait, or "позже" when the refusal names none, so no text promises "0 с". */
export function waitPhrase(ms: number): string {
  return ms > 0 ? `через ${человечноеОжидание(ms)}` : 'позже';
}

export function текстОтказаПоЧастоте(refusal: Refusal): string {
  const w = ждатьМс(refusal);
  const wait = человечноеОжидание(w);
  if (refusal?.banned === true) {
    return w > 0
      ? `Слишком много запросов подряд — сервер отвечает отказом ещё ${wait}. Это снимется само, повторные попытки ничего не изменят.`
      : 'Слишком много запросов подряд — сервер временно отвечает отказом.';
  }
  if (refusal?.error === 'nuke-guard') {
    const n = число(refusal.сколько);
    let text = n !== null ? `Слишком много удалений подряд (${n} за десять секунд).` : 'Слишком много удалений подряд.';
    if (w > 0) text += ` Можно снова через ${wait}.`;
    return `${text} Если это не вы — смените пароль: так выглядит захваченный аккаунт.`;
  }
  return w > 0 ? `Слишком часто. Можно снова через ${wait}.` : 'Слишком часто — подождите немного.';
}

export function текстНеЗагрузилось(outcome: Outcome): string {
  const { status } = outcome;
  if (status === 0) return outcome.почему === 'истекло' ? 'Сервер не ответил вовремя.' : 'Нет связи с сервером.';
  if (status >= 200 && status < 300) return 'Не удалось загрузить данные. Попробуйте ещё раз.';
  if (status === 429) {
    const refusal = outcome.отказ ?? {};
    const withWait = ждатьМс(refusal) > 0 ? refusal : { ...refusal, retryAfterMs: outcome.ждатьМс };
    return текстОтказаПоЧастоте(withWait);
  }
  const byCode = текстКодаОтказа(outcome.отказ);
  if (byCode !== null) return byCode;
  if (status === 401) return 'Войдите в аккаунт и попробуйте ещё раз.';
  if (status === 403) return 'Не хватает прав.';
  if (status === 404) return 'Эти данные недоступны. Попробуйте обновить страницу.';
  if (status === 408 || status === 504) return 'Сервер не ответил вовремя. Попробуйте ещё раз.';
  if (status >= 500) return 'Не удалось загрузить данные. Попробуйте ещё раз немного позже.';
  return 'Не удалось загрузить данные. Попробуйте ещё раз.';
}

export function текстФайлаСтикера(refusal: Refusal): string {
  const reason = refusal?.причина;
  return (typeof reason === 'string' ? STICKER_FILE_REASONS.get(reason) : undefined) ?? (КОДЫ_ОТКАЗА.get('sticker-invalid') as string);
}

export function текстНеСохранилось(outcome: Outcome): string {
  const { status } = outcome;
  if (status === 0) {
    return outcome.почему === 'истекло'
      ? 'Сервер не ответил вовремя. Могло и сохраниться — обновите список.'
      : 'Связь оборвалась. Результат не подтверждён — обновите список.';
  }
  if (status === 422 && outcome.отказ?.error === 'sticker-invalid') return текстФайлаСтикера(outcome.отказ);
  if (status === 404 && outcome.отказ?.error === undefined) return 'Этого уже нет — список обновится сам.';
  if (status >= 200 && status < 300) return 'Сервер ответил непонятно. Обновите список.';
  return текстНеЗагрузилось(outcome).replace('загрузить данные', 'сохранить');
}

export const текстНеОткрылосьУведомление = (): string =>
  'Уведомление не открылось — страница устарела. Перезагрузите её, когда будет удобно.';

export function текстМёртвойСсылки(kind: string): string {
  return `Сейчас по этой ссылке не войти. Возможно, вход ${kind === 'сервер' ? 'на сервер' : 'в группу'} закрыт, срок ссылки истёк или мест больше не осталось. Попробуйте позже или попросите новую ссылку у того, кто её прислал.`;
}

export function текстДлинного(refusal: Refusal): string {
  const m = число(refusal?.max) ?? 4000;
  const next = число(refusal?.next);
  return next !== null && next > m
    ? `Сообщение длиннее, чем можно отправить: сейчас ${m} символов, с подпиской — ${next}.`
    : `Сообщение длиннее, чем можно отправить: не больше ${m} символов.`;
}

export function uploadQuotaRefusalText(refusal: Refusal): string {
  if (refusal?.error === 'quota-exceeded') return КОДЫ_ОТКАЗА.get('quota-exceeded') as string;
  if (refusal?.error === 'daily-upload-too-large') {
    const max = refusal.max;
    return typeof max === 'number' && Number.isSafeInteger(max) && max > 0
      ? `Для новых аккаунтов предел на файл — ${Math.floor(max / 1024 ** 2)} МиБ. Уменьшите файл.`
      : (КОДЫ_ОТКАЗА.get('daily-upload-too-large') as string);
  }
  const w = ждатьМс(refusal);
  const tail = w > 0 ? `Повторите через ${человечноеОжидание(w)}.` : 'Попробуйте позже.';
  return `${КОДЫ_ОТКАЗА.get('daily-upload-quota') as string} ${tail}`;
}

export function emailChangeResultText(kind: string): string | null {
  if (kind === 'expired') return КОДЫ_ОТКАЗА.get('invalid or expired') as string;
  if (kind === 'changed') return 'Новый адрес почты подтверждён — теперь вход по нему.';
  if (kind === 'undone') return 'Смена почты отменена. Все входы в аккаунт закрыты — войдите заново и смените пароль.';
  return null;
}

export function steamConsentRefusal(kind: string, waitMs = 0): { title: string; detail?: string } {
  switch (kind) {
    case 'expired':
      return { title: 'Запрос согласия устарел', detail: 'Начните вход через Steam заново.' };
    case 'banned':
      return { title: 'Этот аккаунт заблокирован', detail: 'Если считаете, что это ошибка, напишите нам.' };
    case 'deleted':
      return { title: 'Этот аккаунт удалён', detail: 'Войти под ним больше нельзя.' };
    case 'captcha':
      return { title: CAPTCHA_RETRY_MESSAGE };
    case 'locked':
      return { title: текстОтказаПоЧастоте({ retryAfterMs: waitMs }) };
    case 'busy':
      return {
        title: 'Сервер занят',
        detail: waitMs > 0 ? `Попробуйте через ${человечноеОжидание(waitMs)}.` : 'Попробуйте немного позже.',
      };
    default:
      return { title: 'Не получилось', detail: 'Проверьте связь и попробуйте снова.' };
  }
}
