// The person's roles on the open server, highest first; a manager who may grant roles to them gets
// an "Добавить роль" chip with a picker and a remove button on each chip they may take off.
import { useEffect, useMemo, useState } from 'react';
import { captureSessionOwner } from '../../../services/session/useSession';
import * as store from '../../../store';
import { ownPermissions, ownRank, rankOf } from '../../../shared/rank';
import { createRoleToggles, grantableFor, RoleChip } from '../../guildSettings';
import { foldForSearch } from '../../../shared/text';

const SEARCH_FROM = 8;

/** What the chip was last asked to show, and the member's roles record it was asked against: every
 * change of the member's roles brings a new record, even one that returns to the same roles. */
interface Wish {
  on: boolean;
  against: readonly string[] | undefined;
}

function heldNow(guildId: string, personId: string): readonly string[] | undefined {
  const guild = store.useApp.getState().guild;
  return guild?.id === guildId ? guild.members.find((entry) => entry.steamId64 === personId)?.roleIds : undefined;
}

export function RoleChips({ personId, me }: { personId: string; me: string }) {
  const guild = store.useApp((state) => state.guild);
  const member = guild?.members.find((entry) => entry.steamId64 === personId);
  const [shown, setShown] = useState<Record<string, Wish>>({});
  const [picker, setPicker] = useState<string | null>(null);
  const guildId = guild?.id ?? null;
  useEffect(() => {
    if (guildId && !member) store.resolveMembers(guildId, [personId]);
  }, [guildId, member, personId]);
  const toggles = useMemo(
    () =>
      guildId
        ? createRoleToggles({
            isCurrent: captureSessionOwner(),
            send: async (memberId, roleId, on) => (await store.setMemberCustomRole(guildId, memberId, roleId, on)).ok,
            show: (memberId, roleId, on) => setShown((state) => ({ ...state, [roleId]: { on, against: heldNow(guildId, memberId) } })),
            // Once the service took the wish, a roles record that came meanwhile is the member's own word.
            confirmed: (memberId, roleId, on) =>
              setShown((state) => {
                const wish = state[roleId];
                if (!wish || wish.on !== on || wish.against === heldNow(guildId, memberId)) return state;
                const rest = { ...state };
                delete rest[roleId];
                return rest;
              }),
          })
        : null,
    [guildId],
  );
  useEffect(() => () => toggles?.clear(), [toggles]);
  if (!guild || !member) return null;
  const roles = [...(guild.roles ?? [])].sort((a, b) => b.position - a.position);
  // A wish stands while it is being sent, and after that only until the member's roles record changes.
  const holds = (roleId: string) => {
    const wish = shown[roleId];
    const standing = wish !== undefined && (toggles?.pending(personId, roleId) === true || wish.against === member.roleIds);
    return standing ? wish.on : (member.roleIds ?? []).includes(roleId);
  };
  const grantable = new Set(grantableFor({ id: me, rank: ownRank(guild, me), permissions: ownPermissions(guild, me) }, { id: personId, rank: rankOf(guild, member) }, roles).map((role) => role.id));
  const held = roles.filter((role) => holds(role.id));
  const offered = roles.filter((role) => grantable.has(role.id) && !holds(role.id) && foldForSearch(role.name).includes(foldForSearch(picker ?? '')));
  // The workers flip the wish themselves; a new one starts from what the chip shows.
  const toggle = (roleId: string) => toggles?.toggle(personId, roleId, holds(roleId));
  if (held.length === 0 && grantable.size === 0) return null;
  return (
    <section className="pc-section" aria-label="Роли на этом сервере">
      <h4 className="pc-label">Роли на этом сервере</h4>
      <div className="pc-roles">
        {held.map((role) => (
          <RoleChip key={role.id} role={role} onRemove={grantable.has(role.id) ? () => toggle(role.id) : undefined} />
        ))}
        {grantable.size > 0 ? (
          <button type="button" className="pc-role-add" aria-expanded={picker !== null} onClick={() => setPicker(picker === null ? '' : null)}>
            + Добавить роль
          </button>
        ) : null}
      </div>
      {picker !== null ? (
        <div className="pc-role-picker" role="listbox" aria-label="Добавить роль">
          {grantable.size >= SEARCH_FROM ? <input autoFocus placeholder="Роль" aria-label="Роль" value={picker} onChange={(event) => setPicker(event.target.value)} /> : null}
          {offered.length === 0 ? <p className="pc-muted">Такой роли нет</p> : null}
          {offered.map((role) => (
            <button key={role.id} type="button" role="option" aria-selected={false} onClick={() => toggle(role.id)}>
              <span className="roles-dot" style={{ background: role.color ?? 'var(--f-soft, #b9afa4)' }} aria-hidden="true" />
              {role.name}
            </button>
          ))}
        </div>
      ) : null}
    </section>
  );
}
