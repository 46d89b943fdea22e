// The marks after a person's name in the console: operator, banned, and where they are connected.
import type { UserRow } from './consoleWire';
import { clientTag } from './users/userWords';

export function PersonTags({ isAdmin, banned, clients }: { isAdmin: boolean; banned: boolean; clients: UserRow['clients'] }) {
  const tag = clientTag(clients);
  return (
    <>
      {isAdmin ? <span className="admin-tag">админ</span> : null}
      {banned ? <span className="admin-tag bad">бан</span> : null}
      {tag ? <span className="admin-tag">{tag}</span> : null}
    </>
  );
}
