// What a refused voice invitation says, and whether its outcome is still open.
import { текстОтказаПоЧастоте } from '../../../services/refusals/refusalTexts';

export const THROWN_TEXT = 'Результат приглашения не подтверждён. Проверьте, получил ли человек приглашение, перед повтором.';
const TOP_LAYER = ' Приглашение открывается у человека поверх всего экрана.';

/** The line above the list for a refused invitation. */
export function refusalLine(refusal: { error: string; retryAfterMs?: number; message?: string }): string {
  switch (refusal.error) {
    case 'too-fast':
      return refusal.retryAfterMs && refusal.retryAfterMs > 0 ? текстОтказаПоЧастоте({ retryAfterMs: refusal.retryAfterMs }) + TOP_LAYER : `Слишком часто — подождите минуту.${TOP_LAYER}`;
    case 'not-allowed':
      return 'Позвать можно друга, того, с кем уже есть переписка, или свою группу.';
    case 'standing':
      return refusal.message || 'Сейчас приглашения вам недоступны.';
    case 'dm-closed':
      return 'Этот человек принимает приглашения только от друзей.';
    case 'forbidden':
      return 'В этот канал вас пустить нельзя, поэтому и приглашать в него нечем.';
    case 'not found':
      return 'Канала больше нет.';
    case 'unconfirmed':
      return 'Результат приглашения не подтверждён. Проверьте, получил ли его адресат.';
    case 'cancelled':
      return 'Отправка отменена: аккаунт изменился.';
    case 'network':
      return 'Нет связи с сервером. Проверьте интернет и попробуйте снова.';
    default:
      return 'Не получилось пригласить.';
  }
}

/** Whether a refusal leaves the outcome open, so the target shows "Не подтверждено". */
export const outcomeOpen = (error: string): boolean => error === 'unconfirmed' || error === 'network';
