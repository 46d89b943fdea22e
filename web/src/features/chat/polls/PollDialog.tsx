// The dialog that writes a poll: the question, the answers (each may lead with one emoji), the
// duration and whether several answers are allowed.
import './polls.css';
import { Plus, Smiley, X } from '@phosphor-icons/react';
import { useRef, useState, type KeyboardEvent } from 'react';
import { Modal } from '../../../kit/Modal';
import { ReactionEmojiPicker } from '../emoji/ReactionEmojiPicker';
import { answerTextMax, customFieldText, customLine, emptyDraft, PRESETS, pollToSend, QUESTION_MAX, UNITS, type Answer, type PollDraft, type PollToSend } from './pollDraft';

export interface PollDialogProps {
  /** The most answers a poll may have. */
  limit: number;
  onPublish: (poll: PollToSend) => void;
  onClose: () => void;
}

export function PollDialog({ limit, onPublish, onClose }: PollDialogProps) {
  const [draft, setDraft] = useState<PollDraft>(emptyDraft);
  const [picking, setPicking] = useState<{ index: number; x: number; y: number } | null>(null);
  const fields = useRef<(HTMLInputElement | null)[]>([]);
  const focusNext = useRef<number | null>(null);
  const change = (patch: Partial<PollDraft>) => setDraft((current) => ({ ...current, ...patch }));
  const changeAnswer = (index: number, patch: Partial<Answer>) => setDraft((current) => ({ ...current, answers: current.answers.map((answer, i) => (i === index ? { ...answer, ...patch } : answer)) }));
  const atLimit = draft.answers.length >= limit;

  const addAnswer = () => {
    if (atLimit) return;
    focusNext.current = draft.answers.length;
    change({ answers: [...draft.answers, { emoji: null, text: '' }] });
  };
  const removeAnswer = (index: number) => {
    if (draft.answers.length <= 2) return;
    change({ answers: draft.answers.filter((_, i) => i !== index) });
  };
  const onAnswerKey = (event: KeyboardEvent<HTMLInputElement>, index: number) => {
    const field = event.currentTarget;
    if (event.key === 'Enter' && !event.nativeEvent.isComposing) {
      event.preventDefault();
      addAnswer();
    } else if (event.key === 'Backspace' && field.selectionStart === 0 && field.selectionEnd === 0 && draft.answers[index].emoji) {
      // The emoji sits before the text: deleting backwards from the start takes it away.
      event.preventDefault();
      changeAnswer(index, { emoji: null });
    }
  };

  const poll = pollToSend(draft);
  const publish = () => {
    if (!poll) return;
    onPublish(poll);
    onClose();
  };

  return (
    <Modal
      title="Создание опроса"
      размер="md"
      className="poll-dialog"
      onClose={onClose}
      footer={
        <>
          <label className="poll-multi">
            <input type="checkbox" checked={draft.multi} onChange={(event) => change({ multi: event.target.checked })} />
            Разрешить несколько ответов
          </label>
          <button type="button" className="button primary" disabled={!poll} onClick={publish}>
            Публикация
          </button>
        </>
      }
    >
      <label className="poll-field">
        <span className="poll-label">Вопрос</span>
        <input
          type="text"
          value={draft.question}
          maxLength={QUESTION_MAX}
          placeholder="Какой вопрос вы хотите задать?"
          onChange={(event) => change({ question: event.target.value.slice(0, QUESTION_MAX) })}
        />
        <span className="poll-counter">
          {draft.question.length} / {QUESTION_MAX}
        </span>
      </label>
      <fieldset className="poll-answers">
        <legend className="poll-label">Ответы</legend>
        {draft.answers.map((answer, index) => {
          const n = index + 1;
          const max = answerTextMax(answer);
          return (
            <div key={index} className="poll-answer">
              <button
                type="button"
                className="poll-answer-emoji"
                aria-label={answer.emoji ? `Эмодзи ответа ${n}: ${answer.emoji}` : `Выбрать эмодзи для ответа ${n}`}
                data-tip="Эмодзи ответа"
                onClick={(event) => {
                  const rect = event.currentTarget.getBoundingClientRect();
                  setPicking({ index, x: rect.left, y: rect.bottom + 4 });
                }}
              >
                {answer.emoji ?? <Smiley size={18} aria-hidden="true" />}
              </button>
              <input
                ref={(element) => {
                  fields.current[index] = element;
                  if (element && focusNext.current === index) {
                    focusNext.current = null;
                    element.focus();
                  }
                }}
                type="text"
                aria-label={`Ответ ${n}`}
                placeholder="Введите ответ"
                value={answer.text}
                maxLength={max}
                onChange={(event) => changeAnswer(index, { text: event.target.value.slice(0, max) })}
                onKeyDown={(event) => onAnswerKey(event, index)}
              />
              <button
                type="button"
                className="poll-answer-remove"
                aria-label={`Убрать ответ ${n}`}
                aria-disabled={draft.answers.length <= 2 || undefined}
                data-tip={draft.answers.length <= 2 ? 'Нужно хотя бы два ответа' : 'Убрать'}
                onClick={() => removeAnswer(index)}
              >
                <X size={16} aria-hidden="true" />
              </button>
            </div>
          );
        })}
        <button type="button" className="poll-add" disabled={atLimit} onClick={addAnswer}>
          <Plus size={16} aria-hidden="true" /> {atLimit ? `Больше ${limit} ответов не бывает` : 'Добавить ещё один ответ'}
        </button>
      </fieldset>
      <label className="poll-field">
        <span className="poll-label">Срок</span>
        <select value={String(draft.duration)} onChange={(event) => change({ duration: event.target.value === 'custom' ? 'custom' : Number(event.target.value) })}>
          {PRESETS.map((preset) => (
            <option key={preset.minutes} value={preset.minutes}>
              {preset.label}
            </option>
          ))}
          <option value="custom">Свой срок…</option>
        </select>
      </label>
      {draft.duration === 'custom' ? (
        <div className="poll-custom">
          <div className="poll-custom-row">
            <input type="text" inputMode="decimal" aria-label="Сколько" value={draft.customText} maxLength={5} onChange={(event) => change({ customText: customFieldText(event.target.value) })} />
            <select aria-label="Единица срока" value={draft.customFactor} onChange={(event) => change({ customFactor: Number(event.target.value) })}>
              {UNITS.map((unit) => (
                <option key={unit.factor} value={unit.factor}>
                  {unit.label}
                </option>
              ))}
            </select>
          </div>
          <p className="poll-custom-note" role="status">
            {customLine(draft, new Date())}
          </p>
        </div>
      ) : null}
      {picking ? (
        <ReactionEmojiPicker
          at={{ x: picking.x, y: picking.y }}
          guildId={null}
          onPick={(emoji) => {
            const answer = draft.answers[picking.index];
            if (answer) changeAnswer(picking.index, { emoji, text: answer.text.slice(0, answerTextMax({ emoji, text: "" })) });
            fields.current[picking.index]?.focus();
          }}
          onClose={() => setPicking(null)}
        />
      ) : null}
    </Modal>
  );
}
