// The rows of a group conversation's member list: the people in its call first while one runs, each
// part ordered by presence and then by name.
import { effectiveStatus, type PresenceActivity, type PresenceStatus } from '../../kit/presence';
import type { Member } from '../../shared/wire/people';
import { сравнитьИмена } from '../../shared/text';
import { displayName } from './memberRows';

export interface CallMarks {
  sharing: boolean;
  cam: boolean;
  deafened: boolean;
  muted: boolean;
}

export type GroupMemberRow =
  | { kind: 'label'; key: string; text: string }
  | { kind: 'member'; key: string; member: Member; name: string; status: PresenceStatus; creator: boolean; call: CallMarks | null };

export interface GroupRowInputs {
  members: readonly Member[];
  createdBy: string | undefined;
  /** The people in the group's call, with their marks. */
  inCall: ReadonlyMap<string, CallMarks>;
  online: (member: Member) => boolean;
  activity: Record<string, PresenceActivity | undefined>;
  friendNicknames: Record<string, string>;
}

const PRESENCE_ORDER: Record<PresenceStatus, number> = { online: 0, dnd: 1, idle: 2, offline: 3 };

export function groupMemberRows(inputs: GroupRowInputs): GroupMemberRow[] {
  const people = inputs.members
    .map((member) => {
      const call = inputs.inCall.get(member.steamId64) ?? null;
      // Someone talking in the call is there, whatever their status says.
      const status = call !== null ? 'online' : effectiveStatus(inputs.online(member), inputs.activity[member.steamId64]);
      return { kind: 'member' as const, key: member.steamId64, member, name: displayName(member, inputs.friendNicknames), status, creator: member.steamId64 === inputs.createdBy, call };
    })
    .sort((a, b) => PRESENCE_ORDER[a.status] - PRESENCE_ORDER[b.status] || сравнитьИмена(a.name, b.name));
  const rows: GroupMemberRow[] = [];
  const part = (key: string, title: string, list: readonly GroupMemberRow[]) => {
    if (list.length > 0) rows.push({ kind: 'label', key: `label:${key}`, text: `${title} — ${list.length}` }, ...list);
  };
  if (inputs.inCall.size === 0) {
    part('all', 'Участники', people);
  } else {
    part('call', 'В разговоре', people.filter((row) => row.call !== null));
    part('rest', 'Не в разговоре', people.filter((row) => row.call === null));
  }
  return rows;
}
