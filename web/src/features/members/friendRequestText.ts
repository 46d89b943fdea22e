// What a friend request's result says to the user.
const TEXTS: Record<string, string> = {
  self: 'Это вы 🙂',
  exists: 'Заявка уже есть или вы уже друзья',
  'unknown-user': 'Такой пользователь ещё не заходил в QUORIN',
  error: 'Не удалось отправить',
  stale: 'Сеанс изменился. Повторите действие в текущем аккаунте',
  unconfirmed: 'Результат заявки не подтверждён. Проверьте данные перед повтором',
  busy: 'Предыдущие действия ещё выполняются. Подождите и повторите',
  'too-many-friends': 'Список друзей заполнен — освободите место и попробуйте снова',
  invalid: 'Не получилось разобрать, кого добавляем — обновите страницу',
  'i-blocked': 'Вы заблокировали этого человека — снимите блокировку, чтобы отправить заявку в друзья',
};

function waitText(ms: number): string {
  const minutes = Math.ceil(ms / 60_000);
  return minutes >= 60 ? `${Math.ceil(minutes / 60)} ч.` : `${minutes} мин.`;
}

/** `null` is success; the rest are the codes `addFriend` answers with. */
export function friendRequestText(result: string | null): string {
  if (result === null) return 'Заявка отправлена!';
  if (result in TEXTS) return TEXTS[result];
  if (result.startsWith('standing:')) return result.slice('standing:'.length) || 'Сейчас это недоступно';
  if (result.startsWith('too-many-requests:')) {
    const ms = Number(result.slice('too-many-requests:'.length));
    return Number.isFinite(ms) && ms > 0 ? `Слишком много заявок подряд — попробуйте через ${waitText(ms)}` : 'Слишком много заявок подряд';
  }
  return 'Не удалось отправить заявку';
}
