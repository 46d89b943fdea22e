// Edits of the application questions: the answer kind a question shows and what switching it keeps,
// and a fresh required short question.
import type { GuildJoinSettings } from '../../../shared/wire/guildJoin';
import { newItemId } from './joinDraft';

export type JoinQuestion = GuildJoinSettings['questions'][number];
export type AnswerKind = 'short' | 'paragraph' | 'single' | 'multi';

export const ANSWER_KINDS: readonly { value: AnswerKind; label: string }[] = [
  { value: 'short', label: 'Короткий ответ' },
  { value: 'paragraph', label: 'Развёрнутый ответ' },
  { value: 'single', label: 'Один вариант из списка' },
  { value: 'multi', label: 'Несколько вариантов' },
];

export const answerKind = (question: JoinQuestion): AnswerKind => (question.kind === 'choice' ? (question.multi ? 'multi' : 'single') : question.kind);

/** A choice kind keeps the question's variants, or starts with two empty ones. */
export function withKind(question: JoinQuestion, kind: AnswerKind): JoinQuestion {
  const { id, prompt, required } = question;
  if (kind === 'short' || kind === 'paragraph') return { id, prompt, required, kind };
  const choices = question.kind === 'choice' ? question.choices : ['', ''];
  return { id, prompt, required, kind: 'choice', multi: kind === 'multi', choices };
}

export const newQuestion = (): JoinQuestion => ({ id: newItemId(), kind: 'short', prompt: '', required: true });
