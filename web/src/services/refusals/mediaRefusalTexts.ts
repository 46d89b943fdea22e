// Refusal texts of calls, native sound and screen sharing.
import { текстКодаОтказа, текстОтказаПоЧастоте, человечноеОжидание, type Refusal } from './refusalTexts';

export const VOICE_GRANT_UNAVAILABLE_TEXT = 'Не удалось получить данные для звонка. Попробуйте ещё раз.';
export const VOICE_REGION_FULL_TEXT = 'Этот голосовой сервер сейчас занят. Выберите другой регион или попробуйте позже.';
export const VOICE_ROUTE_PENDING_TEXT = 'Подключение к звонку ещё готовится. Попробуйте через несколько секунд.';
export const ОТКАЗ_ВЫБОРА_ЭКРАНА_МС = 200;
export const ТЕКСТ_НАТИВ_ЗАПУСК_ОТКЛОНЁН = 'приложение не приняло параметры звонка';
export const ТЕКСТ_НАТИВ_ПРЕЖНИЙ_ПОДЪЁМ = 'Предыдущий звонок ещё выключается. Войдите ещё раз через несколько секунд.';
export const NATIVE_PHYSICAL_UNCONFIRMED_TEXT = 'Не подтверждено завершение предыдущего звука. Перезапустите приложение перед новым звонком.';
export const ТЕКСТ_НАТИВ_СТАРЫЙ_СОБЕСЕДНИК =
  'Звук переключён на браузерный: в канал зашёл собеседник со старой версией приложения. Шумодав работает. Звук через приложение вернётся со следующим входом, когда собеседник обновится.';

export function текстОтказаВходаВГолос(status: number, refusal: Refusal): string {
  switch (refusal?.error) {
    case 'room-full': {
      const max = refusal.max;
      const head = typeof max === 'number' && Number.isFinite(max)
        ? `В канале уже максимум участников (${max}).`
        : 'В канале уже максимум участников.';
      return `${head} Выберите другой канал или дождитесь свободного места.`;
    }
    case 'voice-node-full':
      return 'Голос сейчас заполнен целиком — все линии заняты. Попробуйте через минуту.';
    case 'voice-down':
      return 'Голосовая связь сейчас недоступна — это на нашей стороне. Попробуйте через пару минут.';
    case 'voice-route-pending':
      return VOICE_ROUTE_PENDING_TEXT;
    case 'voice-invitation-unavailable':
      return 'Этот звонок уже недоступен. Откройте переписку и позвоните снова.';
    case 'voice-region-full':
      return VOICE_REGION_FULL_TEXT;
    case 'timed-out': {
      const until = typeof refusal.until === 'number' ? refusal.until : Date.parse(String(refusal.until));
      const left = Number.isFinite(until) ? until - Date.now() : 0;
      const head = left > 0 ? `Вы в тайм-ауте на этом сервере — ещё ${человечноеОжидание(left)}.` : 'Вы в тайм-ауте на этом сервере.';
      return `${head} Дождитесь его окончания или обратитесь к модератору.`;
    }
    case 'dm-closed':
      return 'Собеседник принимает звонки только от друзей. Попросите его добавить вас в друзья.';
  }
  if (status === 429) return текстОтказаПоЧастоте(refusal);
  const byCode = текстКодаОтказа(refusal);
  if (byCode !== null) return byCode;
  if (status === 403) return 'Этот канал закрыт для вас. Обратитесь к модератору сервера.';
  if (status === 404) return 'Канал не найден — возможно, его удалили. Выберите другой канал.';
  return 'Не удалось подключиться. Попробуйте ещё раз.';
}

export function текстОтказаНативногоЗвука(phase: string, reason?: string): string {
  const head = phase === 'вход' ? 'Звук через приложение не поднялся — ' : 'Звук через приложение отвалился посреди разговора — ';
  const why = reason ? `Причина: ${reason}. ` : '';
  return `${head}разговор продолжается через браузер, шумодав работает. ${why}Если так повторяется — выключите «Звук через приложение» в настройках.`;
}

export const причинаПолнойКомнаты = (): string => 'Больше 3 показов экрана комната не тянет';

export type ScreenPickRefusalKind = 'отмена' | 'система' | 'сайту-запрещено';

export function видОтказаВыбораЭкрана(name: string, message: string, ms: number | null | undefined): ScreenPickRefusalKind | null {
  if (name !== 'NotAllowedError') return null;
  if (typeof ms !== 'number' || !Number.isFinite(ms) || ms >= ОТКАЗ_ВЫБОРА_ЭКРАНА_МС) return 'отмена';
  return /by system/i.test(message) ? 'система' : 'сайту-запрещено';
}

export function текстОтказаВыбораЭкрана(kind: ScreenPickRefusalKind, userAgent: string): string {
  if (kind === 'сайту-запрещено') {
    return 'Браузер не открыл выбор экрана: показ экрана для этого сайта запрещён. Нажмите на значок слева от адреса, разрешите демонстрацию экрана и нажмите «Показать экран» ещё раз.';
  }
  if (/Macintosh|Mac OS X/.test(userAgent)) {
    return 'macOS не дала браузеру доступ к экрану. Откройте Системные настройки → Конфиденциальность и безопасность → Запись экрана, разрешите браузер и перезапустите его.';
  }
  if (/Linux/.test(userAgent) && !/Android/.test(userAgent)) {
    return 'Система не открыла выбор экрана. На Linux для этого нужен портал рабочего стола (xdg-desktop-portal) — проверьте, что он установлен и запущен, и попробуйте снова.';
  }
  return 'Система не дала браузеру доступ к экрану. Проверьте разрешение на запись экрана в настройках системы и попробуйте снова.';
}

export function текстОтказаПапкиЖурнала(message: string): string {
  const at = message.lastIndexOf(' · ');
  if (at < 0) return 'Папка журнала не открылась. Попробуйте ещё раз через пару секунд.';
  return `Папка журнала не открылась. Она лежит здесь: ${message.slice(at + 3).trim()}`;
}

