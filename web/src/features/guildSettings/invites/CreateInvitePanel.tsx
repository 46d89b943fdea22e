// The panel that makes a link: its lifetime, entries, membership and the roles it grants.
import { useEffect, useId, useRef, useState } from 'react';
import type { CustomRole } from '../../../shared/wire/guilds';
import type { InviteRequest } from './inviteList';
import { createTip, LIFETIMES, ROLES_PER_LINK, USES } from './inviteRows';

interface Props {
  roles: readonly CustomRole[];
  creating: boolean;
  locked: boolean;
  onCreate: (body: InviteRequest) => void;
  onCancel: () => void;
}

function Choices<T extends number>({ name, options, value, onPick, autoFocus }: { name: string; options: readonly { label: string; value: T; tip?: string }[]; value: T; onPick: (value: T) => void; autoFocus?: boolean }) {
  const chosen = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    if (autoFocus) chosen.current?.focus();
  }, [autoFocus]);
  return (
    <div className="inv-choices" role="radiogroup" aria-label={name}>
      {options.map((option) => (
        <button
          key={option.value}
          ref={option.value === value ? chosen : undefined}
          type="button"
          role="radio"
          aria-checked={option.value === value}
          title={option.tip}
          className={option.value === value ? 'inv-choice on' : 'inv-choice'}
          onClick={() => onPick(option.value)}
        >
          {option.label}
        </button>
      ))}
    </div>
  );
}

/** The condition under which the panel's settings are on the page; a search hit carrying it opens the panel. */
export const CREATE_CONDITION = 'можно создавать приглашения';

const LIFETIME_OPTIONS = LIFETIMES.map((item) => ({ label: item.label, value: item.часов as number }));
const USE_OPTIONS = USES.map((item) => ({ label: item.label, value: item.входов as number, ...('tip' in item ? { tip: item.tip } : {}) }));

export function CreateInvitePanel({ roles, creating, locked, onCreate, onCancel }: Props) {
  const [hours, setHours] = useState(24);
  const [uses, setUses] = useState(25);
  const [temporary, setTemporary] = useState(false);
  const [chosen, setChosen] = useState<string[]>([]);
  const [roleNote, setRoleNote] = useState('');
  const heading = useId();

  const toggleRole = (id: string) => {
    if (chosen.includes(id)) return setChosen(chosen.filter((item) => item !== id));
    if (chosen.length >= ROLES_PER_LINK) return setRoleNote('Не больше 5 ролей на ссылку');
    setRoleNote('');
    setChosen([...chosen, id]);
  };
  const submit = () => {
    const granted = temporary ? [] : chosen.filter((id) => roles.some((role) => role.id === id));
    onCreate({ часов: hours, входов: uses, ...(temporary ? { временное: true as const } : {}), ...(granted.length > 0 ? { роли: granted } : {}) });
  };

  return (
    <section className="inv-panel" aria-labelledby={heading} data-поиск-когда={CREATE_CONDITION}>
      <h3 id={heading}>Новая ссылка</h3>
      <div className="inv-panel-row" data-настройка="Срок действия ссылки">
        <span className="inv-caption">Действует</span>
        <Choices name="Действует" options={LIFETIME_OPTIONS} value={hours} onPick={setHours} autoFocus />
      </div>
      <div className="inv-panel-row" data-настройка="Сколько раз можно войти">
        <span className="inv-caption">Входов</span>
        <Choices name="Входов" options={USE_OPTIONS} value={uses} onPick={setUses} />
      </div>
      <div className="inv-panel-row" data-настройка="Временное членство">
        <span className="inv-caption">Членство</span>
        <Choices
          name="Членство"
          options={[{ label: 'Постоянное', value: 0 }, { label: 'Временное', value: 1 }]}
          value={temporary ? 1 : 0}
          onPick={(value) => {
            setTemporary(value === 1);
            if (value === 1) setChosen([]);
          }}
        />
      </div>
      {roles.length > 0 && (
        <div className="inv-panel-row" data-настройка="Роли при входе">
          <span className="inv-caption">Роли</span>
          <div className="inv-choices" role="group" aria-label="Роли">
            {roles.map((role) => (
              <button
                key={role.id}
                type="button"
                aria-pressed={chosen.includes(role.id)}
                disabled={temporary}
                title={temporary ? 'Роль сделала бы временное членство постоянным' : undefined}
                className={chosen.includes(role.id) ? 'inv-choice on' : 'inv-choice'}
                onClick={() => toggleRole(role.id)}
              >
                {role.color && <span className="inv-role-dot" style={{ background: role.color }} aria-hidden="true" />}
                {role.name}
              </button>
            ))}
          </div>
          {roleNote && (
            <p className="inv-note" role="status">
              {roleNote}
            </p>
          )}
        </div>
      )}
      <p className="inv-tip">{createTip({ часов: hours, входов: uses, временное: temporary })}</p>
      <div className="inv-panel-actions">
        <button type="button" className="inv-button" onClick={onCancel}>
          Отмена
        </button>
        <button type="button" className="inv-button primary" disabled={creating || locked} onClick={submit} data-настройка="Создать ссылку" data-поиск="новое приглашение, пригласить, ссылка-приглашение">
          {creating ? 'Создаём…' : 'Создать ссылку'}
        </button>
      </div>
    </section>
  );
}
