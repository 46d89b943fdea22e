// Saving the rail through the settings sync: an unchanged rail sends nothing, a refused save puts the
// last accepted rail back (the sync does that) and says why once per failed reply.
import type { GuildRail } from '../../../shared/wire/guildRail';
import * as store from '../../../store';

const AREA = 'папки серверов';
export const SAVE_FAILED_TEXT = 'Не удалось сохранить — проверьте связь и попробуйте снова.';
export const CHANGE_FAILED_TEXT = 'Не удалось изменить папку.';

// Saves gathered into one request share its reply; their continuations all run before the next task.
let toldThisTask = false;

export function railToast(text: string): void {
  store.showToast({ вид: 'служебное', id: `rail-${text}`, authorName: AREA, preview: text, тон: 'отказ' });
}

/** Saves `change(current)`; resolves true when the service accepted it (or nothing had to change). */
export async function saveRail(current: GuildRail, change: (rail: GuildRail) => GuildRail, options: { quiet?: boolean } = {}): Promise<boolean> {
  let next: GuildRail;
  try {
    next = change(current);
  } catch (error) {
    if (options.quiet) throw error;
    railToast(error instanceof Error && error.message ? error.message : CHANGE_FAILED_TEXT);
    return false;
  }
  if (JSON.stringify(next) === JSON.stringify(current)) return true;
  const outcome = await store.saveSettings({ guildRail: next });
  if (outcome.ok) return true;
  if (outcome.status !== 401 && !options.quiet && !toldThisTask) {
    toldThisTask = true;
    setTimeout(() => (toldThisTask = false), 0);
    railToast(SAVE_FAILED_TEXT);
  }
  return false;
}
