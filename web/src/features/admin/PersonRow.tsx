// One person in a console list: the avatar, the name with its marks, and a line under it.
import type { ReactNode } from 'react';
import { Avatar } from '../../kit/Avatar';

export function PersonRow({ id, name, avatar, marks, line, aside }: { id: string; name: string; avatar: string | null; marks?: ReactNode; line: ReactNode; aside?: ReactNode }) {
  return (
    <li className="admin-row">
      <Avatar name={name} seed={id} src={avatar} size={28} />
      <span className="admin-row-main">
        <strong>
          {name}
          {marks}
        </strong>
        <span className="admin-muted">{line}</span>
      </span>
      {aside}
    </li>
  );
}
