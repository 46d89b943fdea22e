// The members pane's rows: labels and people, grouped by owner, admins and hoisted roles, ordered by
// presence and then by name.
import { effectiveStatus, type PresenceActivity, type PresenceStatus } from '../../kit/presence';
import type { GuildDetail } from '../../shared/wire/guilds';
import type { Member } from '../../shared/wire/people';
import { сравнитьИмена } from '../../shared/text';
import { topColour } from '../../shared/roleColour';

export type MemberRow =
  | { kind: 'label'; key: string; text: string; colour: string | null }
  | { kind: 'member'; key: string; member: Member; name: string; status: PresenceStatus; colour: string | null };

const PRESENCE_ORDER: Record<PresenceStatus, number> = { online: 0, dnd: 1, idle: 2, offline: 3 };
const VISIBLE = /[^\s\p{Cf}\p{Zs}\u3164\u115f\u1160\uffa0]/u;
const present = (text: string | null | undefined): text is string => typeof text === 'string' && VISIBLE.test(text);

/** Guild nickname, else the user's private nickname for them, else the account name. */
export function displayName(member: Pick<Member, 'steamId64' | 'name' | 'nickname'>, friendNicknames: Record<string, string>): string {
  for (const candidate of [member.nickname, friendNicknames[member.steamId64], member.name]) if (present(candidate)) return candidate;
  return 'Без имени';
}

export interface RowInputs {
  guild: Pick<GuildDetail, 'ownerId' | 'roles' | 'memberListLabel' | 'memberCount'>;
  members: readonly Member[];
  online: (member: Member) => boolean;
  activity: Record<string, PresenceActivity | undefined>;
  friendNicknames: Record<string, string>;
  loading: boolean;
  failed: boolean;
}

export function memberRows(inputs: RowInputs): MemberRow[] {
  const { guild, members, activity, friendNicknames } = inputs;
  const roles = guild.roles ?? [];
  const people = members
    .map((member) => ({
      kind: 'member' as const,
      key: member.steamId64,
      member,
      name: displayName(member, friendNicknames),
      status: effectiveStatus(inputs.online(member), activity[member.steamId64]),
      colour: topColour(member, roles),
    }))
    .sort((a, b) => сравнитьИмена(a.name, b.name))
    .sort((a, b) => PRESENCE_ORDER[a.status] - PRESENCE_ORDER[b.status]);
  const total = Math.max(guild.memberCount ?? members.length, members.length);
  const missing = total - members.length;
  const isOwner = (member: Member) => member.role === 'owner' || member.steamId64 === guild.ownerId;
  const owners = members.filter(isOwner).map((member) => people.find((row) => row.member === member)!);
  const admins = people.filter((row) => !isOwner(row.member) && row.member.role === 'admin');
  const rest = people.filter((row) => !isOwner(row.member) && row.member.role !== 'admin');
  const rows: MemberRow[] = [];
  const group = (key: string, text: string, list: readonly MemberRow[], colour: string | null = null) => {
    if (list.length === 0) return;
    rows.push({ kind: 'label', key: `label:${key}`, text, colour }, ...list);
  };
  group('owner', 'Владелец', owners);
  group('admins', `Администраторы — ${admins.length}`, admins);
  const label = guild.memberListLabel || 'Участники';
  const hoisted = roles.filter((role) => role.hoist).sort((a, b) => b.position - a.position || сравнитьИмена(a.name, b.name));
  if (hoisted.length === 0) {
    group('rest', `${label} — ${missing > 0 ? total : rest.length}`, rest);
  } else {
    const byRole = new Map<string, MemberRow[]>();
    const plain: MemberRow[] = [];
    for (const row of rest) {
      const held = new Set(row.member.roleIds ?? []);
      const top = hoisted.find((role) => held.has(role.id));
      if (top) byRole.set(top.id, [...(byRole.get(top.id) ?? []), row]);
      else plain.push(row);
    }
    for (const role of hoisted) group(`role:${role.id}`, `${role.name} — ${byRole.get(role.id)?.length ?? 0}`, byRole.get(role.id) ?? [], role.color);
    if (plain.length > 0 || missing > 0) rows.push({ kind: 'label', key: 'label:rest', text: `${label} — ${plain.length + missing}`, colour: null }, ...plain);
  }
  if (missing > 0) {
    const tail = inputs.failed ? ' · не удалось загрузить' : inputs.loading ? ' · загружаем' : '';
    rows.push({ kind: 'label', key: 'label:more', text: `…и ещё ${missing}${tail}`, colour: null });
  }
  return rows;
}
