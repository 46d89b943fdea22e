// Hiding a server's first steps for good: the server joins the user's hidden lists through the
// settings queue, which shows the change at once and puts it back when the service refuses.
import { useSession } from '../../services/session/useSession';
import * as store from '../../store';
import { SAVE_TEXTS } from '../../store/session';

export const HIDDEN_KEPT = 100;
const AREA = 'в списке первых шагов';
const FAILED_TEXT = 'Не удалось сохранить — подсказка осталась на месте.';

export async function hideFirstSteps(guildId: string): Promise<boolean> {
  const settings = useSession.getState().user?.settings as Record<string, unknown> | undefined;
  const hidden = Array.isArray(settings?.hiddenChecklists) ? settings.hiddenChecklists.filter((id): id is string => typeof id === 'string' && id !== guildId) : [];
  const outcome = await store.saveSettings({ hiddenChecklists: [...hidden, guildId].slice(-HIDDEN_KEPT) });
  if (!outcome.ok && outcome.status !== 401) {
    store.showToast({ вид: 'служебное', id: `first-steps-${guildId}`, authorName: AREA, preview: outcome.settingsIssue ? SAVE_TEXTS[outcome.settingsIssue] : FAILED_TEXT, тон: 'отказ' });
  }
  return outcome.ok;
}
