// The application's answers: what is missing before sending and the body sent.
import type { JoinApplicationForm } from '../../shared/wire/guildJoin';

export type Answer = string | readonly number[];
export type Answers = Readonly<Record<string, Answer>>;

export const RULES_FIELD = '__rules';
export const MISSING_ANSWER = 'Ответьте на этот вопрос.';
export const MISSING_RULES = 'Чтобы подать заявку, примите правила.';

const answered = (answer: Answer | undefined) => (typeof answer === 'string' ? answer.trim() !== '' : (answer?.length ?? 0) > 0);

/** The fields in error, in the order of the form: the rules first, then the questions. */
export function formErrors(form: JoinApplicationForm, acceptRules: boolean, answers: Answers): Record<string, string> {
  const errors: Record<string, string> = {};
  if (form.rules.length > 0 && !acceptRules) errors[RULES_FIELD] = MISSING_RULES;
  for (const question of form.questions) if (question.required && !answered(answers[question.id])) errors[question.id] = MISSING_ANSWER;
  return errors;
}

export const withoutField = (errors: Readonly<Record<string, string>>, field: string): Record<string, string> =>
  Object.fromEntries(Object.entries(errors).filter(([name]) => name !== field));

/** Toggles one choice, keeping the chosen indexes ascending. */
export function toggleChoice(chosen: readonly number[], index: number, multi: boolean): number[] {
  if (!multi) return [index];
  return chosen.includes(index) ? chosen.filter((item) => item !== index) : [...chosen, index].sort((a, b) => a - b);
}

export function applicationBody(form: JoinApplicationForm, acceptRules: boolean, answers: Answers, code: string | null) {
  const sent: Record<string, Answer> = {};
  for (const question of form.questions) {
    const answer = answers[question.id];
    if (answer !== undefined && answered(answer)) sent[question.id] = typeof answer === 'string' ? answer : [...answer].sort((a, b) => a - b);
  }
  return { answers: sent, acceptRules, ...(code ? { code } : {}) };
}
