// Saving the account profile: the plan's requests in a fixed order, each failure its own message,
// none stopping the later ones; a closed dialog or another account ends the run without a word.
import type { RequestOutcome } from '../../../services/api/apiClient';
import { текстКодаОтказа, текстОграничения } from '../../../services/refusals/refusalTexts';
import { SAVE_TEXTS, type SaveOutcome } from '../../../store';
import type { SavePlan } from './accountDraft';

export interface SaveSteps {
  updateProfile(body: NonNullable<SavePlan['profile']>): Promise<{ ok: boolean; почему: string | null }>;
  saveSettings(patch: Record<string, string>): Promise<SaveOutcome>;
  setFrame(value: string | null): Promise<RequestOutcome>;
  setNameplate(value: string | null): Promise<RequestOutcome>;
  setNameStyle(value: string | null): Promise<RequestOutcome>;
  /** False once the dialog closed or the signed-in account changed. */
  alive(): boolean;
}

// A standing refusal (a look-change ban among them) reads as its own sentence, before the code's.
const refusalText = (refusal: RequestOutcome['отказ']) => текстОграничения(refusal) ?? текстКодаОтказа(refusal);
const lookFailure = (outcome: RequestOutcome, fallback: string) => (outcome.ok ? null : (refusalText(outcome.отказ) ?? fallback));

/** The messages of the failed steps, in order; null when the run was abandoned. */
export async function runSavePlan(plan: SavePlan, steps: SaveSteps): Promise<string[] | null> {
  const messages: string[] = [];
  const runs: [unknown, () => Promise<string | null>][] = [
    [plan.profile, async () => {
      const result = await steps.updateProfile(plan.profile!);
      return result.ok ? null : (result.почему ?? 'Имя и аватарку сохранить не удалось.');
    }],
    [plan.settings, async () => {
      const outcome = await steps.saveSettings(plan.settings!);
      if (outcome.ok) return null;
      return (outcome.settingsIssue ? SAVE_TEXTS[outcome.settingsIssue] : null) ?? refusalText(outcome.отказ ?? null) ?? 'Изменения профиля сохранить не удалось.';
    }],
    [plan.frame, async () => lookFailure(await steps.setFrame(plan.frame!.value), 'Рамку сохранить не удалось.')],
    [plan.nameplate, async () => lookFailure(await steps.setNameplate(plan.nameplate!.value), 'Подложку сохранить не удалось.')],
    [plan.nickStyle, async () => lookFailure(await steps.setNameStyle(plan.nickStyle!.value), 'Стиль ника сохранить не удалось.')],
  ];
  for (const [part, run] of runs) {
    if (part === undefined) continue;
    if (!steps.alive()) return null;
    const message = await run();
    if (!steps.alive()) return null;
    if (message) messages.push(message);
  }
  return messages;
}
