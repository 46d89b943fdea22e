// "Добавить роль или участника": the server's roles and members without a rule yet. Loaded members
// who match show at once; on a large server the rest are found by the service's member search.
import { useState } from 'react';
import { useMemberSearch } from '../../chat';
import { EVERYONE_ROLE_ID } from '../../../shared/permissionBits';
import type { CustomRole } from '../../../shared/wire/guilds';
import type { Member } from '../../../shared/wire/people';
import { foldForSearch } from '../../../shared/text';

const PICKER_MAX = 32;
const MEMBERS_MAX = 50;

interface Person {
  id: string;
  name: string;
}

export interface TargetPickerProps {
  guildId: string | null;
  roles: readonly CustomRole[];
  members: readonly Member[];
  /** "role:id" and "member:id" of the targets that already carry a rule. */
  ruled: ReadonlySet<string>;
  onRole: (id: string) => void;
  onMember: (id: string, name: string) => void;
}

export function TargetPicker({ guildId, roles, members, ruled, onRole, onMember }: TargetPickerProps) {
  const [query, setQuery] = useState('');
  const folded = foldForSearch(query.trim());
  const search = useMemberSearch(guildId, query);
  const pickRoles = roles.filter((role) => role.id !== EVERYONE_ROLE_ID && !ruled.has(`role:${role.id}`) && foldForSearch(role.name).includes(folded));
  const loaded: Person[] = members
    .map((member) => ({ id: member.steamId64, name: member.nickname || member.name }))
    .filter((person) => folded === '' || foldForSearch(person.name).includes(folded));
  const found: Person[] = search.люди.map((member) => ({ id: member.steamId64, name: member.nickname || member.name }));
  const loadedIds = new Set(loaded.map((person) => person.id));
  const people = [...loaded, ...found.filter((person) => !loadedIds.has(person.id))]
    .filter((person) => !ruled.has(`member:${person.id}`))
    .slice(0, MEMBERS_MAX);
  return (
    <div className="ow-picker">
      <input
        autoFocus
        placeholder="Найти роль или участника"
        aria-label="Найти роль или участника"
        maxLength={PICKER_MAX}
        value={query}
        onChange={(event) => setQuery(event.target.value)}
        onKeyDown={(event) => {
          if (event.key !== 'Enter') return;
          if (pickRoles[0]) onRole(pickRoles[0].id);
          else if (people[0]) onMember(people[0].id, people[0].name);
        }}
      />
      {pickRoles.length > 0 && <p className="ow-group">Роли</p>}
      {pickRoles.map((role) => (
        <button key={role.id} type="button" className="ow-pick" onClick={() => onRole(role.id)}>
          {role.name}
        </button>
      ))}
      {people.length > 0 && <p className="ow-group">Участники</p>}
      {people.map((person) => (
        <button key={person.id} type="button" className="ow-pick" onClick={() => onMember(person.id, person.name)}>
          {person.name}
        </button>
      ))}
      {search.идёт && <p className="ow-hint">Ищем…</p>}
      {search.отказ && (
        <p className="ow-hint" role="alert">
          {search.отказ}{' '}
          <button type="button" className="link-button" onClick={search.повторить}>
            Повторить
          </button>
        </p>
      )}
      {search.ещё && <p className="ow-hint">Показаны первые совпадения — уточните имя.</p>}
      {pickRoles.length + people.length === 0 && !search.идёт && !search.отказ && <p className="ow-hint">{folded ? `Никого по «${query.trim()}».` : 'Все уже в списке.'}</p>}
    </div>
  );
}
