// The welcome a member reads after joining: pending rules and the onboarding questions.
import { z } from 'zod';

const questionSchema = z.object({
  id: z.string(),
  prompt: z.string(),
  multi: z.boolean(),
  required: z.boolean(),
  options: z.array(z.object({ id: z.string(), label: z.string() })),
});
export type WelcomeQuestion = z.infer<typeof questionSchema>;

const welcomeSchema = z.object({
  guildId: z.string(),
  name: z.string(),
  icon: z.string().nullable(),
  member: z.boolean(),
  rulesPending: z.boolean().optional(),
  rules: z.array(z.string()).optional(),
  onboarding: z.array(questionSchema).optional(),
});

export interface Welcome {
  name: string;
  icon: string | null;
  rules: string[];
  questions: WelcomeQuestion[];
}
export type Answers = Record<string, string[]>;

export const MISSING = 'Выберите хотя бы один ответ.';

/** The steps the answer leaves: null when it is unreadable, 'nothing' for a non-member or nothing to do. */
export function readWelcome(body: unknown): Welcome | 'nothing' | null {
  const read = welcomeSchema.safeParse(body);
  if (!read.success) return null;
  if (!read.data.member) return 'nothing';
  const rules = read.data.rulesPending ? (read.data.rules ?? []).filter((rule) => rule.trim() !== '') : [];
  const questions = read.data.onboarding ?? [];
  return rules.length === 0 && questions.length === 0 ? 'nothing' : { name: read.data.name, icon: read.data.icon, rules, questions };
}

/** One click on an option: a single-choice question keeps at most one, a second click clears. */
export function toggleOption(answers: Answers, question: WelcomeQuestion, optionId: string): Answers {
  const chosen = answers[question.id] ?? [];
  const next = chosen.includes(optionId) ? chosen.filter((id) => id !== optionId) : question.multi ? [...chosen, optionId] : [optionId];
  return { ...answers, [question.id]: next };
}

/** The required questions left without an answer. */
export const unanswered = (questions: readonly WelcomeQuestion[], answers: Answers): string[] =>
  questions.filter((question) => question.required && (answers[question.id] ?? []).length === 0).map((question) => question.id);
