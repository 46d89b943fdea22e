// One person on the friends page: avatar with presence, names and handle, the presence word, and the
// row's own buttons. A click on the row opens the profile card.
import type { CSSProperties, MouseEvent, ReactNode, Ref } from 'react';
import { ActivityLine } from '../../kit/ActivityLine';
import { Avatar } from '../../kit/Avatar';
import { effectiveStatus, PRESENCE_NAMES } from '../../kit/presence';
import * as store from '../../store';
import { friendActivity } from './friendActivity';
import type { FriendEntry } from './friendLists';

export function useFriendEntries(list: Record<string, unknown>[]): FriendEntry[] {
  const presence = store.useApp((state) => state.presence);
  const activity = store.useApp((state) => state.activity);
  const nicknames = store.useApp((state) => state.friendNicknames);
  return list.map((raw) => {
    const id = String(raw.steamId64);
    const account = typeof raw.name === 'string' ? raw.name : id;
    return { id, account, name: nicknames[id] || account, status: effectiveStatus(presence[id] ?? raw.online === true, activity[id]), raw };
  });
}

/** Where a virtual list places the row. */
export interface RowSlot {
  ref: Ref<HTMLLIElement>;
  index: number;
  style: CSSProperties;
}

/** The activity line, or the presence word when the friend is doing nothing that shows. */
function FriendDoing({ entry }: { entry: FriendEntry }) {
  const voiceStates = store.useApp((state) => state.voiceStates);
  const voiceNames = store.useApp((state) => state.voiceNames);
  const dms = store.useApp((state) => state.dms);
  const activity = store.useApp((state) => state.activity[entry.id]);
  const doing = entry.status === 'offline' ? null : friendActivity(entry.id, { voiceStates, voiceNames, dms, activity });
  if (!doing || (doing.activities.length === 0 && !doing.custom?.text && !doing.custom?.emoji)) return <span className="friend-status">{PRESENCE_NAMES[entry.status]}</span>;
  return (
    <span className="friend-status">
      <ActivityLine activities={doing.activities} custom={doing.custom} />
    </span>
  );
}

export function FriendRow({ entry, children, onMenu, slot }: { entry: FriendEntry; children?: ReactNode; onMenu?: (event: MouseEvent, entry: FriendEntry) => void; slot?: RowSlot }) {
  const handle = typeof entry.raw.username === 'string' ? entry.raw.username : null;
  return (
    <li
      ref={slot?.ref}
      data-index={slot?.index}
      style={slot?.style}
      className="friend-row"
      onClick={(event) => {
        if ((event.target as Element).closest('button')) return;
        const rect = event.currentTarget.getBoundingClientRect();
        store.openProfile({ steamId64: entry.id, name: entry.account, avatar: (entry.raw.avatar as string | null) ?? null }, { x: rect.x, y: rect.y, w: rect.width, h: rect.height });
      }}
      onContextMenu={(event) => onMenu?.(event, entry)}
    >
      <Avatar name={entry.name} seed={entry.id} src={(entry.raw.avatar as string | null) ?? null} size={34} presence={entry.status} />
      <span className="friend-lines">
        <span className="friend-name">
          {entry.name}
          {entry.name !== entry.account ? <span className="friend-account">{entry.account}</span> : null}
          {handle ? <span className="friend-handle">@{handle}</span> : null}
        </span>
        <FriendDoing entry={entry} />
      </span>
      <span className="friend-actions">{children}</span>
    </li>
  );
}
