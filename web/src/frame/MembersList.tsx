// The members of the open server, online first, in the pane on the right.
import { Avatar } from '../kit/Avatar';
import { effectiveStatus, PRESENCE_NAMES } from '../kit/presence';
import { useSession } from '../session/useSession';
import * as store from '../store';

export function MembersList() {
  const members = store.useApp((state) => state.guild?.members ?? []);
  const presence = store.useApp((state) => state.presence);
  const activity = store.useApp((state) => state.activity);
  const wsUp = store.useApp((state) => state.wsUp);
  const me = useSession((state) => state.user?.steamId64);
  const online = (id: string) => (id === me ? wsUp : presence[id] === true);
  const rows = members.map((member) => ({ member, status: effectiveStatus(online(member.steamId64), activity[member.steamId64]) }));
  const shown = rows.filter((row) => row.status !== 'offline');
  const hidden = rows.filter((row) => row.status === 'offline');
  const group = (title: string, list: typeof rows) =>
    list.length === 0 ? null : (
      <section className="members-group">
        <h3 className="channel-group-name">
          {title} — {list.length}
        </h3>
        {list.map(({ member, status }) => (
          <div key={member.steamId64} className="member-row" data-offline={status === 'offline' ? '' : undefined}>
            <Avatar name={member.nickname ?? member.name} seed={member.steamId64} src={member.avatar} size={32} presence={status} />
            <span className="member-name">{member.nickname ?? member.name}</span>
            <span className="sr-only">{PRESENCE_NAMES[status]}</span>
          </div>
        ))}
      </section>
    );
  return (
    <div className="members-list">
      {group('В сети', shown)}
      {group('Не в сети', hidden)}
    </div>
  );
}
