// The questions asked right after entry, whose answers hand out roles; only roles without a
// manager's right are offered.
import { Plus, Trash } from '@phosphor-icons/react';
import { JOIN_LIMITS } from '../../../shared/limits';
import type { CustomRole } from '../../../shared/wire/guilds';
import { Section } from '../../settings';
import { newOnboardingQuestion, newOption, toggledRole, type OnboardingOption, type OnboardingQuestion } from './onboardingEdits';

function Option({ option, index, roles, disabled, removable, onChange, onRemove }: { option: OnboardingOption; index: number; roles: readonly CustomRole[]; disabled: boolean; removable: boolean; onChange: (next: OnboardingOption) => void; onRemove: () => void }) {
  const full = option.roleIds.length >= JOIN_LIMITS.rolesPerOption;
  return (
    <li className="acc-item acc-option">
      <div className="acc-row">
        <input className="acc-input" aria-label={`Ответ ${index + 1}`} value={option.label} maxLength={JOIN_LIMITS.optionLabel} placeholder={`Ответ ${index + 1}`} disabled={disabled} onChange={(event) => onChange({ ...option, label: event.target.value })} />
        {removable ? (
          <button type="button" className="acc-icon" aria-label={`Удалить ответ ${index + 1}`} disabled={disabled} onClick={onRemove}>
            <Trash size={16} aria-hidden="true" />
          </button>
        ) : null}
      </div>
      <fieldset className="acc-roles">
        <legend className="sr-only">Роли за ответ {index + 1}</legend>
        {roles.map((role) => {
          const ticked = option.roleIds.includes(role.id);
          return (
            <label key={role.id} className="acc-check">
              <input type="checkbox" checked={ticked} disabled={disabled || (full && !ticked)} onChange={() => onChange(toggledRole(option, role.id))} />
              {role.name}
            </label>
          );
        })}
      </fieldset>
    </li>
  );
}

function Question({ question, index, roles, disabled, onChange, onRemove }: { question: OnboardingQuestion; index: number; roles: readonly CustomRole[]; disabled: boolean; onChange: (next: OnboardingQuestion) => void; onRemove: () => void }) {
  const options = question.options;
  const setOptions = (next: OnboardingOption[]) => onChange({ ...question, options: next });
  return (
    <li className="acc-item">
      <div className="acc-row">
        <input className="acc-input" aria-label={`Вопрос знакомства ${index + 1}`} value={question.prompt} maxLength={JOIN_LIMITS.prompt} placeholder="Например: какие игры вам интересны?" disabled={disabled} onChange={(event) => onChange({ ...question, prompt: event.target.value })} />
        <button type="button" className="acc-icon" aria-label={`Удалить вопрос знакомства ${index + 1}`} disabled={disabled} onClick={onRemove}>
          <Trash size={16} aria-hidden="true" />
        </button>
      </div>
      <div className="acc-row">
        <label className="acc-check">
          <input type="checkbox" checked={question.multi} disabled={disabled} onChange={(event) => onChange({ ...question, multi: event.target.checked })} />
          Можно несколько ответов
        </label>
        <label className="acc-check">
          <input type="checkbox" checked={question.required} disabled={disabled} onChange={(event) => onChange({ ...question, required: event.target.checked })} />
          Обязательный
        </label>
      </div>
      <ol className="acc-sublist">
        {options.map((option, at) => (
          <Option
            key={option.id}
            option={option}
            index={at}
            roles={roles}
            disabled={disabled}
            removable={options.length > 1}
            onChange={(next) => setOptions(options.map((old, i) => (i === at ? next : old)))}
            onRemove={() => setOptions(options.filter((_, i) => i !== at))}
          />
        ))}
      </ol>
      {options.length < JOIN_LIMITS.onboardingOptions ? (
        <button type="button" className="set-link" disabled={disabled} onClick={() => setOptions([...options, newOption()])}>
          <Plus size={14} aria-hidden="true" /> Ответ
        </button>
      ) : null}
    </li>
  );
}

export function OnboardingSection({ questions, roles, disabled, onChange }: { questions: readonly OnboardingQuestion[]; roles: readonly CustomRole[]; disabled: boolean; onChange: (next: OnboardingQuestion[]) => void }) {
  return (
    <Section title="Знакомство">
      <p className="set-hint">Вопросы сразу после входа. Ответ выдаёт выбранные роли — а с ними открываются нужные каналы. Роли с правами управляющего сюда не подходят.</p>
      {roles.length === 0 && questions.length === 0 ? (
        <p className="set-card" data-настройка="Знакомство">Сначала заведите роли без прав управляющего (вкладка «Роли») — их и будут выдавать ответы.</p>
      ) : (
        <>
          <ol className="acc-list" data-настройка="Знакомство" data-поиск="онбординг, вопросы после входа, роли за ответы">
            {questions.map((question, index) => (
              <Question
                key={question.id}
                question={question}
                index={index}
                roles={roles}
                disabled={disabled}
                onChange={(next) => onChange(questions.map((old, at) => (at === index ? next : old)))}
                onRemove={() => onChange(questions.filter((_, at) => at !== index))}
              />
            ))}
          </ol>
          {questions.length < JOIN_LIMITS.onboardingQuestions && roles.length > 0 ? (
            <button type="button" className="gs-button acc-add" disabled={disabled} onClick={() => onChange([...questions, newOnboardingQuestion()])}>
              <Plus size={14} aria-hidden="true" /> Добавить вопрос знакомства
            </button>
          ) : null}
        </>
      )}
    </Section>
  );
}
