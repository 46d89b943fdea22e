// Saving one change of the server-side settings: the control shows it at once, the save queue
// returns it when the save is not confirmed, and the person is told why.
import { SAVE_TEXTS, saveSettings, type SaveOutcome } from '../../../store';
import { текстКодаОтказа } from '../../../services/refusals/refusalTexts';
import { useSession } from '../../../services/session/useSession';
import { pageToast } from './pageToast';

export const SAVE_FAILED = 'Не удалось сохранить — проверьте связь и попробуйте снова.';

export function saveFailureText(outcome: SaveOutcome, fallback: string): string {
  return (outcome.settingsIssue ? SAVE_TEXTS[outcome.settingsIssue] : null) ?? текстКодаОтказа(outcome.отказ) ?? fallback;
}

/** Sends the patch; a save that is not confirmed shows the toast and resolves false. */
export async function saveSetting(patch: Record<string, unknown>, fallback = SAVE_FAILED): Promise<boolean> {
  const outcome = await saveSettings(patch);
  if (outcome.ok) return true;
  pageToast('Настройки', saveFailureText(outcome, fallback), 'приватность');
  return false;
}

const NONE: Record<string, unknown> = {};

/** The signed-in user's server-side settings as this window shows them. */
export const useSettings = (): Record<string, unknown> => useSession((state) => (state.user?.settings as Record<string, unknown> | undefined) ?? NONE);
