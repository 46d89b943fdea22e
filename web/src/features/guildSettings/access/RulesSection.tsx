// The server's rules: the switch that asks newcomers to accept them, the numbered list and the
// sample chips.
import { Plus, Trash } from '@phosphor-icons/react';
import { useRef } from 'react';
import { JOIN_LIMITS } from '../../../shared/limits';
import { Section, Switch } from '../../settings';
import { rulesTurnedOn, samplesLeft, withSample } from './ruleEdits';

export function RulesSection({ rules, disabled, onChange }: { rules: readonly string[]; disabled: boolean; onChange: (next: string[]) => void }) {
  const remembered = useRef<readonly string[]>([]);
  const samples = samplesLeft(rules);
  return (
    <Section title="Правила">
      <Switch
        label="Правила сервера"
        desc="Прежде чем писать на сервере, новый участник соглашается с правилами. Читать он может и до этого; тех, кто уже на сервере, правила не запирают."
        search="правила, согласие с правилами"
        on={rules.length > 0}
        disabled={disabled}
        onToggle={(on) => {
          if (on) return onChange(rulesTurnedOn(remembered.current));
          remembered.current = rules;
          onChange([]);
        }}
      />
      {rules.length > 0 ? (
        <>
          <ol className="acc-list acc-numbered" aria-label="Правила">
            {rules.map((rule, index) => (
              <li key={index}>
                <div className="acc-row">
                  <input className="acc-input" aria-label={`Правило ${index + 1}`} value={rule} maxLength={JOIN_LIMITS.rule} placeholder="Введите правило" disabled={disabled} onChange={(event) => onChange(rules.map((old, at) => (at === index ? event.target.value : old)))} />
                  <button type="button" className="acc-icon" aria-label={`Удалить правило ${index + 1}`} disabled={disabled} onClick={() => onChange(rules.filter((_, at) => at !== index))}>
                    <Trash size={16} aria-hidden="true" />
                  </button>
                </div>
              </li>
            ))}
          </ol>
          {rules.length < JOIN_LIMITS.rules ? (
            <button type="button" className="gs-button acc-add" disabled={disabled} onClick={() => onChange([...rules, ''])}>
              <Plus size={14} aria-hidden="true" /> Добавить правило
            </button>
          ) : (
            <p className="set-hint">Это предел — 16 правил.</p>
          )}
          {samples.length > 0 ? (
            <div className="acc-samples">
              <p className="set-hint">Примерные правила</p>
              <div className="acc-chips">
                {samples.map((sample) => (
                  <button key={sample} type="button" className="acc-chip" disabled={disabled || rules.filter((rule) => rule.trim() !== '').length >= JOIN_LIMITS.rules} onClick={() => onChange(withSample(rules, sample))}>
                    {sample}
                  </button>
                ))}
              </div>
            </div>
          ) : null}
        </>
      ) : null}
    </Section>
  );
}
