// The application's questions: prompt, answer kind, whether it is required, and a choice question's
// variants.
import { Plus, Trash } from '@phosphor-icons/react';
import { SelectBox } from '../../../kit/SelectBox';
import { JOIN_LIMITS } from '../../../shared/limits';
import { Section } from '../../settings';
import { ANSWER_KINDS, answerKind, newQuestion, withKind, type AnswerKind, type JoinQuestion } from './questionEdits';

const replaced = <T,>(list: readonly T[], index: number, item: T): T[] => list.map((old, at) => (at === index ? item : old));
const removed = <T,>(list: readonly T[], index: number): T[] => list.filter((_, at) => at !== index);

function Question({ question, index, disabled, onChange, onRemove }: { question: JoinQuestion; index: number; disabled: boolean; onChange: (next: JoinQuestion) => void; onRemove: () => void }) {
  return (
    <li className="acc-item">
      <div className="acc-row">
        <input className="acc-input" aria-label={`Вопрос ${index + 1}`} value={question.prompt} maxLength={JOIN_LIMITS.prompt} placeholder="Например: во что вы играете?" disabled={disabled} onChange={(event) => onChange({ ...question, prompt: event.target.value })} />
        <button type="button" className="acc-icon" aria-label={`Удалить вопрос ${index + 1}`} disabled={disabled} onClick={onRemove}>
          <Trash size={16} aria-hidden="true" />
        </button>
      </div>
      <div className="acc-row">
        <SelectBox label={`Тип ответа на вопрос ${index + 1}`} value={answerKind(question)} options={ANSWER_KINDS} disabled={disabled} onChange={(kind) => onChange(withKind(question, kind as AnswerKind))} />
        <label className="acc-check">
          <input type="checkbox" checked={question.required} disabled={disabled} onChange={(event) => onChange({ ...question, required: event.target.checked })} />
          Обязательный
        </label>
      </div>
      {question.kind === 'choice' ? (
        <ol className="acc-sublist">
          {question.choices.map((choice, at) => (
            <li key={at} className="acc-row">
              <input className="acc-input" aria-label={`Вариант ${at + 1}`} value={choice} maxLength={JOIN_LIMITS.choice} placeholder={`Вариант ${at + 1}`} disabled={disabled} onChange={(event) => onChange({ ...question, choices: replaced(question.choices, at, event.target.value) })} />
              {question.choices.length > 2 ? (
                <button type="button" className="acc-icon" aria-label={`Удалить вариант ${at + 1}`} disabled={disabled} onClick={() => onChange({ ...question, choices: removed(question.choices, at) })}>
                  <Trash size={16} aria-hidden="true" />
                </button>
              ) : null}
            </li>
          ))}
          {question.choices.length < JOIN_LIMITS.choices ? (
            <li>
              <button type="button" className="set-link" disabled={disabled} onClick={() => onChange({ ...question, choices: [...question.choices, ''] })}>
                <Plus size={14} aria-hidden="true" /> Вариант
              </button>
            </li>
          ) : null}
        </ol>
      ) : null}
    </li>
  );
}

export function ApplicationQuestions({ questions, disabled, onChange }: { questions: readonly JoinQuestion[]; disabled: boolean; onChange: (next: JoinQuestion[]) => void }) {
  return (
    <Section title="Вопросы заявки">
      <p className="set-hint">До 5 вопросов. Ответы увидят те, кто рассматривает заявки, во вкладке «Заявки».</p>
      <ol className="acc-list" data-настройка="Вопросы заявки" data-поиск="анкета, вопросы при вступлении">
        {questions.map((question, index) => (
          <Question key={question.id} question={question} index={index} disabled={disabled} onChange={(next) => onChange(replaced(questions, index, next))} onRemove={() => onChange(removed(questions, index))} />
        ))}
      </ol>
      {questions.length < JOIN_LIMITS.questions ? (
        <button type="button" className="gs-button acc-add" disabled={disabled} onClick={() => onChange([...questions, newQuestion()])}>
          <Plus size={14} aria-hidden="true" /> Добавить вопрос
        </button>
      ) : null}
    </Section>
  );
}
