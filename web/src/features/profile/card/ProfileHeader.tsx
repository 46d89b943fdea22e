// The top of the card: banner, avatar with its frame, the name in its style with the handle below
// a nickname, titles and the account-age badge, the custom status and the lock chip of a limited
// profile. Every text is drawn as text, so markup in a name, bio or status stays inert.
import { useState } from 'react';
import { Avatar } from '../../../kit/Avatar';
import { cssPictureUrl } from '../../../kit/cssPictureUrl';
import { BadgeChip } from '../../../kit/Badges';
import { nameStyleAttributes } from '../../../kit/cosmeticLook';
import type { PresenceStatus } from '../../../kit/presence';
import { званияИзПоля } from '../../../shared/wire/people';
import type { Profile } from './profileAnswer';
import { ageBadge, limitedText } from './profileFacts';

export interface HeaderProps {
  personId: string;
  profile: Profile | null;
  name: string;
  profileName: string;
  avatar: string | null;
  frame: string | null;
  presence: PresenceStatus;
  status: { text: string; emoji?: string } | null;
  size: number;
  onOpenFull?: () => void;
}

export function ProfileHeader({ personId, profile, name, profileName, avatar, frame, presence, status, size, onOpenFull }: HeaderProps) {
  const [why, setWhy] = useState(false);
  const age = profile ? ageBadge(profile) : null;
  const banner = profile?.banner ? { backgroundImage: cssPictureUrl(profile.banner) } : profile?.bannerColor ? { background: profile.bannerColor } : undefined;
  const face = <Avatar name={name} seed={personId} src={avatar} size={size} presence={presence} рамка={frame} />;
  const limited = profile?.limited ? limitedText(profile.limitedWhy) : null;
  return (
    <header className="pc-head">
      <div className="pc-banner" style={banner} data-баннер-картинка={profile?.banner ? '' : undefined} />
      <div className="pc-face">
        {onOpenFull ? (
          <button type="button" className="pc-face-open" aria-label="Открыть полный профиль" onClick={onOpenFull}>
            {face}
          </button>
        ) : (
          face
        )}
      </div>
      <div className="pc-names">
        <h2 className="pc-name" {...nameStyleAttributes(profile?.nameStyle)}>
          {onOpenFull ? (
            <button type="button" className="pc-name-open" onClick={onOpenFull}>
              {name}
            </button>
          ) : (
            name
          )}
        </h2>
        <p className="pc-handle">
          {[name !== profileName ? profileName : null, profile?.username ? `@${profile.username}` : null, profile?.pronouns].filter(Boolean).join(' • ')}
        </p>
        <div className="pc-titles">
          {званияИзПоля(profile?.badge).map((key) => (
            <BadgeChip key={key} ключ={key} />
          ))}
          {age ? (
            <span className="pc-age" data-tip={age.name} aria-label={age.name}>
              {age.short}
            </span>
          ) : null}
        </div>
      </div>
      {status ? (
        <p className="pc-status">
          {status.emoji ? <span aria-hidden="true">{status.emoji} </span> : null}
          {status.text}
        </p>
      ) : null}
      {limited ? (
        <div className="pc-lock">
          <button type="button" className="pc-lock-chip" aria-expanded={why} onClick={() => setWhy(!why)}>
            🔒 {limited.short}
          </button>
          {why ? (
            <p className="pc-lock-why">
              <b>{limited.title}</b> {limited.why}
            </p>
          ) : null}
        </div>
      ) : null}
    </header>
  );
}
