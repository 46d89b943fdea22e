// The small card on the public landing that names the guild a visitor was invited to.
import { useEffect, useState } from 'react';
import { BadgeRow } from '../../kit/Badges';
import { guildBadgeKeys } from '../../shared/wire/people';
import { guildInviteOfLocation, loadInvitePreview, previewInitial, type InvitePreview } from './invitePreview';
import { membersText } from './InvitePieces';
import './inviteBanner.css';

export function InviteBanner() {
  const [code] = useState(() => guildInviteOfLocation(location.pathname));
  const [preview, setPreview] = useState<InvitePreview | null>(null);

  useEffect(() => {
    if (code === null) return;
    let alive = true;
    void loadInvitePreview(code).then((answer) => alive && setPreview(answer));
    return () => {
      alive = false;
    };
  }, [code]);

  if (preview === null) return null;
  const badges = guildBadgeKeys(preview.badge);
  return (
    <aside className="invite-banner" aria-label="Приглашение">
      {preview.icon ? (
        <img className="invite-banner-icon" src={preview.icon} alt="" width={44} height={44} />
      ) : (
        <span className="invite-banner-icon" aria-hidden="true">
          {previewInitial(preview.name)}
        </span>
      )}
      <div className="invite-banner-text">
        <span className="invite-banner-lead">Вас пригласили в</span>
        <strong className="invite-banner-name">
          {preview.name}
          {badges.length > 0 ? (
            <>
              {' '}
              <BadgeRow keys={badges} size={14} />
            </>
          ) : null}
        </strong>
        {preview.members !== null ? <span className="invite-banner-members">{membersText(preview.members)}</span> : null}
      </div>
    </aside>
  );
}
