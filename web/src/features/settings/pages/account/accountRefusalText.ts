// The texts of the account requests' refusals, shared with the other screens that meet these codes.
import { человечноеОжидание } from '../../../../services/refusals/refusalTexts';
import type { AccountFail } from './accountRequests';

export const FALLBACK_TEXT = 'Не получилось. Попробуйте ещё раз.';

const TEXTS: ReadonlyMap<string, string> = new Map([
  ['in progress', 'Предыдущее действие ещё выполняется. Дождитесь его завершения.'],
  ['too many accounts', 'Можно сохранить до пяти учётных записей. Сначала уберите одну из списка.'],
  ['guild-profile-version-exhausted', 'Не удалось сохранить новую версию оформления. Обновите страницу и обратитесь в поддержку, если отказ повторится.'],
  ['username unavailable', 'Это имя уже занято. Выберите другое.'],
  ['username outcome unknown', 'Не удалось подтвердить смену имени. Сначала обновите профиль и проверьте текущее имя.'],
  ['invalid username resolution', 'Подтверждение смены имени устарело. Обновите профиль перед новой попыткой.'],
  ['stale registration', 'Регистрация уведомлений устарела. Включите уведомления заново на этом устройстве.'],
  ['report-already-handled', 'Эта жалоба уже рассмотрена. Обновите очередь.'],
  ['request-unavailable', 'Заявка больше недоступна. Обновите список друзей.'],
  ['channel-changed', 'Канал изменился. Обновите его настройки перед сохранением.'],
  ['outcome-not-known', 'Исход операции пока не подтверждён. Обновите состояние бустов перед повторной отправкой.'],
  ['rate-limited', 'Слишком много запросов. Подождите перед повторной попыткой.'],
  ['bad password', 'Неверный пароль.'],
  ['mail-unavailable', 'Не удалось подтвердить отправку кода. Проверьте почту и повторите запрос позже.'],
  ['bad code', 'Код не подошёл. Проверьте, что берёте свежий — они меняются каждые 30 секунд.'],
  ['same password', 'Новый пароль совпадает с текущим.'],
  ['same email', 'Это и есть текущий адрес.'],
  ['taken', 'Этот адрес уже занят другим аккаунтом.'],
  ['not a local account', 'У аккаунта Steam этими настройками управляет Steam.'],
  ['ticket expired', 'Время на ввод кода истекло. Войдите заново.'],
  ['already enabled', 'Второй фактор уже включён.'],
  ['not enabled', 'Второй фактор выключен.'],
  ['no pending secret', 'Настройка не начата — нажмите «Начать» заново.'],
  ['invalid', 'Проверьте, что все поля заполнены верно.'],
  ['network', 'Нет связи с сервером. Проверьте интернет и попробуйте снова.'],
  ['invalid-response', 'Не удалось подтвердить ответ сервера. Обновите список и попробуйте снова.'],
  ['password required', 'Введите пароль от аккаунта.'],
  ['owns-guilds', 'Сначала передайте или удалите свои серверы.'],
  ['already-purged', 'Этот аккаунт уже удалён.'],
  ['not-owner', 'Вы больше не владелец этого сервера.'],
  ['not-a-member', 'Этот человек больше не состоит на сервере.'],
  ['self', 'Вы и так владелец.'],
  ['bad-cursor', 'Список участников сместился. Откройте панель заново.'],
  ['export-too-often', 'Выгрузку можно запросить дважды в сутки. Попробуйте завтра.'],
]);

const positive = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : null);

export function accountRefusalText(fail: Pick<AccountFail, 'error'> & Partial<AccountFail>): string {
  if (fail.error === 'too many attempts') {
    const wait = positive(fail.retryAfterMs) ?? positive(fail.retryMs) ?? 60_000;
    return `Слишком много попыток. Попробуйте через ${человечноеОжидание(wait)}.`;
  }
  return TEXTS.get(fail.error) ?? FALLBACK_TEXT;
}
