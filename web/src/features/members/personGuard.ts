// Person actions run one at a time and only for the menu opening that produced them: an action whose
// account, place or opening changed meanwhile does not start.
import { captureSessionOwner } from '../../services/session/useSession';
import * as store from '../../store';

const ID_MAX = 64;
let running = false;
let openings = 0;

export const personActionRunning = (): boolean => running;

export interface Opening {
  current(): boolean;
}

/** Marks a new menu opening; the earlier ones stop being current. */
export function captureOpening(context: () => string): Opening {
  openings += 1;
  const number = openings;
  const owner = captureSessionOwner();
  const place = context();
  return { current: () => number === openings && owner() && context() === place };
}

export type ActionName = 'Профиль' | 'Личная переписка' | 'Прозвище' | 'Дружба' | 'Приглашение' | 'Группа' | 'Игнорирование' | 'Блокировка';

/** Runs `act` in the one slot; the store's actions explain their own refusals, a throw is told here. */
export async function guarded(opening: Opening, personId: string, name: ActionName, act: (sent: () => void) => Promise<unknown>): Promise<void> {
  if (running || personId === '' || personId.length > ID_MAX || !opening.current()) return;
  running = true;
  let wentOut = false;
  try {
    await act(() => (wentOut = true));
  } catch {
    store.showToast({
      вид: 'служебное',
      тон: 'отказ',
      id: `person-action-unconfirmed-${personId}`,
      authorName: name,
      preview: wentOut ? 'Действие не подтверждено. Проверьте состояние перед повтором.' : 'Не удалось выполнить действие. Повторите попытку.',
    });
  } finally {
    running = false;
  }
}
