// One person in a console list: the avatar, the name with its marks, and a line under it; with
// `onOpen` the row opens that person's card.
import type { ReactNode } from 'react';
import { Avatar } from '../../kit/Avatar';

interface Props {
  id: string;
  name: string;
  avatar: string | null;
  marks?: ReactNode;
  line: ReactNode;
  aside?: ReactNode;
  onOpen?: () => void;
}

export function PersonRow({ id, name, avatar, marks, line, aside, onOpen }: Props) {
  const body = (
    <>
      <Avatar name={name} seed={id} src={avatar} size={28} />
      <span className="admin-row-main">
        <strong>
          {name}
          {marks}
        </strong>
        <span className="admin-muted">{line}</span>
      </span>
    </>
  );
  return (
    <li className="admin-row">
      {onOpen ? (
        <button type="button" className="admin-row-open" onClick={onOpen}>
          {body}
        </button>
      ) : (
        body
      )}
      {aside}
    </li>
  );
}
