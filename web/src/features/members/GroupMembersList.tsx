// The member list of an open group conversation: who is in its call and who is not, the creator
// marked, and the way to invite more people while the group has room.
import { MicrophoneSlash, Monitor, SpeakerSimpleSlash, UserPlus, VideoCamera } from '@phosphor-icons/react';
import { useMemo, useState, type MouseEvent } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { memberLook } from '../chat';
import { Avatar } from '../../kit/Avatar';
import { nameStyleAttributes } from '../../kit/cosmeticLook';
import { ContextMenu } from '../menus';
import type { MenuItem } from '../menus';
import { useSession } from '../../services/session/useSession';
import type { DmSummary } from '../../shared/wire/people';
import * as store from '../../store';
import { useVoice } from '../../store/voice';
import { groupMemberMenuItems } from './groupMemberMenu';
import { groupMemberRows, type CallMarks, type GroupMemberRow } from './groupMemberRows';
import { GROUP_LIMIT } from './personMenu';
import { openMemberProfile } from './openMemberProfile';
import './members.css';

type MemberEntry = Extract<GroupMemberRow, { kind: 'member' }>;
const NO_TYPING: readonly { id: string }[] = [];

/** The call's roster as marks by person; the user's own marks come from the local call while in it. */
function useCallMarks(groupId: string, me: string): ReadonlyMap<string, CallMarks> {
  const roster = store.useApp((state) => state.voiceStates[groupId]);
  const here = useVoice((state) => state.connected && state.channelId === groupId);
  const own = useVoice(useShallow((state): CallMarks => ({ sharing: state.screenSharing, cam: state.camOn, deafened: state.selfDeafened, muted: state.selfMuted })));
  return useMemo(() => {
    const marks = new Map<string, CallMarks>();
    for (const person of roster ?? []) {
      marks.set(person.id, { sharing: person.sharing, cam: person.cam, deafened: person.deafened || person.srvDeafened, muted: person.muted || person.srvMuted });
    }
    if (here && marks.has(me)) marks.set(me, own);
    return marks;
  }, [roster, here, own, me]);
}

function CallMarksLine({ call }: { call: CallMarks }) {
  return (
    <span className="group-member-marks">
      {call.sharing ? <Monitor size={14} aria-label="Показывает экран" /> : null}
      {call.cam ? <VideoCamera size={14} aria-label="Включена камера" /> : null}
      {call.deafened ? <SpeakerSimpleSlash size={14} aria-label="Звук выключен" /> : call.muted ? <MicrophoneSlash size={14} aria-label="Микрофон выключен" /> : null}
    </span>
  );
}

function GroupMember({ row, me, typing, onMenu }: { row: MemberEntry; me: string; typing: boolean; onMenu: (event: MouseEvent, row: MemberEntry) => void }) {
  const { member } = row;
  const look = memberLook(member, { name: row.name, avatar: member.avatar, frame: null, nameStyle: null }, { frame: store.avatarFrames.get(member.steamId64), nameStyle: store.nameStyles.get(member.steamId64) });
  return (
    <button
      type="button"
      className={`member${row.status === 'offline' ? ' offline' : ''}`}
      data-row-key={row.key}
      onClick={(event) => openMemberProfile(event, member)}
      onContextMenu={(event) => onMenu(event, row)}
    >
      <Avatar name={row.name} seed={member.steamId64} src={look.avatar} size={30} presence={row.status} печатает={typing} рамка={look.frame} />
      <span className="member-text">
        <span className="member-head">
          <span className="member-name" {...nameStyleAttributes(look.nameStyle)}>
            {row.name}
            {member.steamId64 === me ? <span className="group-member-you"> (вы)</span> : null}
            {typing ? <span className="sr-only">, печатает…</span> : null}
          </span>
        </span>
        {row.creator ? <span className="group-member-creator">создатель группы</span> : null}
      </span>
      {row.call ? <CallMarksLine call={row.call} /> : null}
    </button>
  );
}

export function GroupMembersList({ group }: { group: DmSummary }) {
  const me = useSession((state) => state.user?.steamId64 ?? '');
  const wsUp = store.useApp((state) => state.wsUp);
  const presence = store.useApp((state) => state.presence);
  const activity = store.useApp((state) => state.activity);
  const friendNicknames = store.useApp((state) => state.friendNicknames);
  const typing = store.useApp((state) => state.typing[group.id] ?? NO_TYPING);
  const inCall = useCallMarks(group.id, me);
  const [menu, setMenu] = useState<{ x: number; y: number; items: MenuItem[]; header: string } | null>(null);
  const rows = useMemo(
    () =>
      groupMemberRows({
        members: group.members,
        createdBy: group.createdBy,
        inCall,
        online: (member) => (member.steamId64 === me ? wsUp : (presence[member.steamId64] ?? member.online === true)),
        activity: activity as Record<string, never>,
        friendNicknames,
      }),
    [group.members, group.createdBy, inCall, me, wsUp, presence, activity, friendNicknames],
  );
  const capacity = group.capacity ?? GROUP_LIMIT;
  const full = group.members.length >= capacity;
  const onMenu = (event: MouseEvent, row: MemberEntry) => {
    event.preventDefault();
    event.stopPropagation();
    setMenu({ x: event.clientX, y: event.clientY, items: groupMemberMenuItems(group, row.member, row.name, me), header: row.name });
  };
  return (
    <div className="group-members">
      <div className="group-members-head">
        <button
          type="button"
          className="button small group-members-invite"
          // Kept focusable while full, so that its tip says why.
          aria-disabled={full || undefined}
          data-tip={full ? `В группе не больше ${capacity} человек` : undefined}
          onClick={() => {
            if (!full) store.openGroupInvite(group.id);
          }}
        >
          <UserPlus size={16} aria-hidden="true" />
          Пригласить в группу
        </button>
      </div>
      <div className="group-members-list" role="list" aria-label="Участники группы">
        {rows.map((row) =>
          row.kind === 'label' ? (
            <div key={row.key} role="listitem">
              <h3 className="members-label">{row.text}</h3>
            </div>
          ) : (
            <div key={row.key} role="listitem" className="group-members-slot">
              <GroupMember row={row} me={me} typing={typing.some((entry) => entry.id === row.key)} onMenu={onMenu} />
            </div>
          ),
        )}
      </div>
      {menu ? <ContextMenu x={menu.x} y={menu.y} items={menu.items} header={menu.header} ariaLabel={menu.header} onClose={() => setMenu(null)} /> : null}
    </div>
  );
}
