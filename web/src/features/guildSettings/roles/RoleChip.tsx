// A small role label: a dot in the role's colour and its name; it may open the role's members and
// offer to take the role off.
import { X } from '@phosphor-icons/react';
import './roles.css';

export interface RoleChipProps {
  role: { id: string; name: string; color: string | null };
  onOpen?: (roleId: string) => void;
  onRemove?: (roleId: string) => void;
}

export function RoleChip({ role, onOpen, onRemove }: RoleChipProps) {
  const dot = <span className="roles-dot" style={{ background: role.color ?? 'var(--f-soft, #b9afa4)' }} aria-hidden="true" />;
  return (
    <span className="role-chip">
      {onOpen ? (
        <button type="button" className="role-chip-open" aria-label={`Кто в роли «${role.name}»`} onClick={() => onOpen(role.id)}>
          {dot}
          <span>{role.name}</span>
        </button>
      ) : (
        <>
          {dot}
          <span>{role.name}</span>
        </>
      )}
      {onRemove ? (
        <button type="button" className="role-chip-remove" aria-label={`Снять роль «${role.name}»`} data-tip="Снять роль" onClick={() => onRemove(role.id)}>
          <X size={10} aria-hidden="true" />
        </button>
      ) : null}
    </span>
  );
}
