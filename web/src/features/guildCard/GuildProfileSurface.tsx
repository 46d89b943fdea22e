// A server's card: banner, icon, name with its badge and tag, counts, level, founding month, the
// description and traits as plain text, then the actions the caller puts below.
import type { ReactNode } from 'react';
import { ServerTagMark } from '../../kit/ServerTagMark';
import type { ServerTag } from '../../kit/serverTagCard';
import { УРОВНИ_СЕРВЕРА } from '../../shared/ceilings';
import { countWithWord } from '../../shared/text';
import { foundedLine, type GuildCardView } from './guildCardView';
import { GuildTraits } from './GuildTraits';
import './guildCard.css';
import { resolveApiUrlMaybe } from '../../services/api/serviceOrigins';

export interface GuildProfileSurfaceProps {
  profile: Pick<GuildCardView, 'id' | 'name' | 'icon' | 'level' | 'banner' | 'bannerColor' | 'description' | 'traits' | 'createdAt'> & Partial<Pick<GuildCardView, 'memberCount' | 'online'>>;
  tag?: ServerTag | null;
  events?: ReactNode;
  children?: ReactNode;
}

export function GuildProfileSurface({ profile, tag, events, children }: GuildProfileSurfaceProps) {
  const index = (УРОВНИ_СЕРВЕРА as readonly unknown[]).indexOf(profile.level);
  const counts = [
    profile.online !== undefined ? `${profile.online} в сети` : null,
    profile.memberCount !== undefined ? countWithWord(profile.memberCount, ['участник', 'участника', 'участников']) : null,
    index > 0 ? `Уровень ${index}` : null,
  ].filter((part): part is string => part !== null);
  return (
    <div className="guild-card">
      <div className="guild-card-banner" style={{ background: profile.bannerColor ?? undefined }}>
        {profile.banner ? <img src={resolveApiUrlMaybe(profile.banner)} alt="" /> : null}
      </div>
      <div className="guild-card-body">
        <div className="guild-card-icon" aria-hidden="true">
          {profile.icon ? <img src={resolveApiUrlMaybe(profile.icon)} alt="" width={64} height={64} /> : <span>{[...profile.name][0]?.toUpperCase()}</span>}
        </div>
        <h2 className="guild-card-name">
          <span>{profile.name}</span>
          {tag ? <ServerTagMark inControl tag={tag} /> : null}
        </h2>
        {counts.length > 0 ? <p className="guild-card-counts">{counts.join(' · ')}</p> : null}
        {events}
        <p className="guild-card-founded">{foundedLine(profile.createdAt)}</p>
        {profile.description !== '' ? <p className="guild-card-description">{profile.description}</p> : null}
        <GuildTraits traits={profile.traits} className="guild-card-traits" />
        {children}
      </div>
    </div>
  );
}
