// One server of the directory: banner on its colour, icon, name with badge, description, traits,
// counts, and the one button that fits the person (open, apply or join).
import { BadgeChip } from '../../kit/Badges';
import { seededColour } from '../../kit/avatarLook';
import { resolveApiUrlMaybe } from '../../services/api/serviceOrigins';
import { countWithWord } from '../../shared/text';
import { useAvatarPalette } from '../chat';
import { GuildTraits } from '../guildCard';
import type { DirectoryEntry } from './directory';

interface Props {
  entry: DirectoryEntry;
  busy: boolean;
  disabled: boolean;
  refusal: string | null;
  onAct: (entry: DirectoryEntry) => void;
}

const actionOf = (entry: DirectoryEntry) => (entry.member ? 'Открыть' : entry.mode === 'apply' ? 'Подать заявку' : 'Вступить');

export function DiscoveryCard({ entry, busy, disabled, refusal, onAct }: Props) {
  const icon = resolveApiUrlMaybe(entry.icon);
  const [iconColour] = useAvatarPalette(icon, seededColour(entry.id), 1);
  return (
    <article className="sd-card" aria-label={entry.name}>
      <div className="sd-banner" style={{ background: entry.bannerColor ?? iconColour ?? seededColour(entry.id) }}>
        {entry.banner ? <img src={resolveApiUrlMaybe(entry.banner)} alt="" /> : null}
        {entry.animatedBanner ? <img src={resolveApiUrlMaybe(entry.animatedBanner)} alt="" /> : null}
      </div>
      <div className="sd-face" aria-hidden="true">
        {icon ? <img src={icon} alt="" width={48} height={48} /> : <span>{[...entry.name][0]?.toUpperCase()}</span>}
      </div>
      <div className="sd-card-body">
        <h3 className="sd-name">
          <span>{entry.name}</span>
          {entry.badge ? <BadgeChip ключ={entry.badge} size={16} /> : null}
        </h3>
        {entry.description ? <p className="sd-description">{entry.description}</p> : null}
        <GuildTraits traits={entry.traits} className="sd-traits" />
        <p className="sd-counts">
          <span className="sd-online">{entry.online} в сети</span>
          <span>{countWithWord(entry.members, ['участник', 'участника', 'участников'])}</span>
        </p>
        {refusal ? (
          <p className="sd-refusal" role="alert">
            {refusal}
          </p>
        ) : null}
        <button type="button" className={entry.member ? 'sd-button' : 'sd-button primary'} disabled={disabled || busy} aria-busy={busy || undefined} onClick={() => onAct(entry)}>
          {busy ? 'Вступаем…' : actionOf(entry)}
        </button>
      </div>
    </article>
  );
}
