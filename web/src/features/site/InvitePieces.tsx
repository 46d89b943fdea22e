// What an invite card and a server's door draw alike: the server's name with its pictures and the
// join button with the failure above it.
import { BadgeRow } from '../../kit/Badges';
import { склонение } from '../../shared/text';
import { guildBadgeKeys } from '../../shared/wire/people';

const MEMBERS: readonly [string, string, string] = ['участник', 'участника', 'участников'];

export const membersText = (count: number): string => `${count} ${склонение(count, MEMBERS)}`;

export function InviteName({ icon, name, badge }: { icon: string | null | undefined; name: string; badge: string | null | undefined }) {
  // A guild's marks are keys drawn as badges, never addresses.
  const badges = guildBadgeKeys(badge);
  return (
    <div className="invite-name">
      {icon ? <img src={icon} alt="" width={48} height={48} /> : null}
      <h3>{name}</h3>
      {badges.length > 0 ? <BadgeRow keys={badges} size={16} /> : null}
    </div>
  );
}

export function JoinButton({ label, failure, busy, onEnter }: { label: string; failure: string | null; busy: boolean; onEnter: () => void }) {
  return (
    <>
      {failure ? (
        <p className="invite-failure" role="alert">
          {failure}
        </p>
      ) : null}
      <button type="button" className="primary" disabled={busy} onClick={onEnter}>
        {label}
      </button>
    </>
  );
}
