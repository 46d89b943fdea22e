// One list of roles in the consent dialog: at most 10 ticked, a role above the manager's rank shown
// but not theirs to change.
import type { Rank } from '../../../shared/permissionBits';
import { MAX_ROLES, roleWithinRank, withRole, type ConsentRole } from './consentRules';

interface RoleChoiceProps {
  legend: string;
  roles: readonly ConsentRole[];
  chosen: readonly string[];
  disabled: boolean;
  rank: Rank;
  mine: number;
  onChange: (ids: string[]) => void;
}

export function RoleChoice({ legend, roles, chosen, disabled, rank, mine, onChange }: RoleChoiceProps) {
  return (
    <fieldset className="dev-perm-group consent-roles" disabled={disabled}>
      <legend>{legend}</legend>
      <p className="dev-hint">{`Выбрано: ${chosen.length} из ${MAX_ROLES}`}</p>
      {roles.map((role) => {
        const ticked = chosen.includes(role.id);
        const within = roleWithinRank(role, rank, mine);
        return (
          <label key={role.id} className="dev-check" data-unfit={within ? undefined : ''} title={within ? undefined : 'Роль не ниже вашей высшей роли или даёт права, которых у вас нет.'}>
            <input type="checkbox" checked={ticked} disabled={!within || (!ticked && chosen.length >= MAX_ROLES)} onChange={(event) => onChange(withRole(chosen, role.id, event.target.checked, roles))} />
            {role.name}
          </label>
        );
      })}
    </fieldset>
  );
}
