// The save of a look setting: applied to the page before it is sent, explained when not confirmed.
import { applyAppearance } from '../../../kit/appearance';
import { useSession } from '../../../services/session/useSession';
import { saveSetting } from './settingSave';

export const LOOK_FAILED = 'Не удалось сохранить — вид останется прежним до перезагрузки.';
export const A11Y_FAILED = 'Не удалось сохранить — настройка вернётся к прежней после перезагрузки.';

const current = () => (useSession.getState().user?.settings ?? {}) as Record<string, unknown>;

/** Shows values being edited on the whole page without saving them. */
export const previewLook = (overrides: Record<string, unknown>): void => applyAppearance(current(), overrides);

export function saveLook(patch: Record<string, unknown>, fallback: string): Promise<boolean> {
  previewLook(patch);
  return saveSetting(patch, fallback);
}
