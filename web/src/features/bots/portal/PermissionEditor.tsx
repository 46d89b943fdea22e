// Check boxes for a mask, one group per permission group, ADMIN never offered.
import { PERM_GROUPS } from '../../../shared/permissionCatalogue';
import { hasPerm, maskOr, maskWithout, PERM } from '../../../shared/permissionBits';

export function PermissionEditor({ mask, onChange, disabled }: { mask: number; onChange: (mask: number) => void; disabled: boolean }) {
  return (
    <div className="dev-perms">
      {PERM_GROUPS.map((group) => {
        const items = group.items.filter((item) => item.key !== 'ADMIN');
        if (items.length === 0) return null;
        return (
          <fieldset key={group.title} className="dev-perm-group">
            <legend>{group.title}</legend>
            {items.map((item) => (
              <label key={item.key} className="dev-check" title={item.desc}>
                <input
                  type="checkbox"
                  checked={hasPerm(mask, item.key)}
                  disabled={disabled}
                  onChange={(event) => onChange(event.target.checked ? maskOr(mask, PERM[item.key]) : maskWithout(mask, PERM[item.key]))}
                />
                {item.label}
              </label>
            ))}
          </fieldset>
        );
      })}
    </div>
  );
}
