// The live card beside the editors: the look being edited, with the name, pronouns and bio written
// in place. Every text is drawn as text.
import { Avatar } from '../../../kit/Avatar';
import { resolveApiUrlMaybe } from '../../../services/api/serviceOrigins';
import { nameStyleAttributes } from '../../../kit/cosmeticLook';
import { useSession } from '../../../services/session/useSession';
import { коллекция, фонПодложки } from '../../../shared/looks';
import { EffectLayer } from '../card/EffectLayer';
import { FrameLayer } from '../card/FrameLayer';
import { profileDecor } from '../card/ProfileDecor';
import '../card/profileCard.css';

export interface PreviewLook {
  name: string;
  seed: string;
  avatar: string | null;
  frame: string | null;
  nameplate: string | null;
  nameStyle: string | null;
  bannerColor: string | null;
  banner: string | null;
  /** The card's decorations; absent where the editor has none. */
  background?: string;
  effect?: string;
  cardFrame?: string;
  pronouns: string;
  bio: string;
}

interface Field {
  value: string;
  placeholder: string;
  max: number;
  onChange(value: string): void;
  disabled?: string;
}

export function PreviewCard({ look, name, pronouns, bio }: { look: PreviewLook; name: Field; pronouns: Field; bio: Field }) {
  const input = (label: string, field: Field, multiline = false) => {
    const props = {
      'aria-label': label,
      value: field.value,
      placeholder: field.placeholder,
      maxLength: field.max,
      disabled: field.disabled !== undefined,
      title: field.disabled,
      onChange: (event: { target: { value: string } }) => field.onChange(event.target.value),
    };
    return multiline ? <textarea className="pe-inline pe-bio" rows={3} {...props} /> : <input className="pe-inline" {...props} />;
  };
  const appTheme = useSession((state) => String(state.user?.settings?.theme ?? 'ash'));
  const decor = profileDecor(look.background, appTheme);
  const effect = коллекция(look.effect);
  const cardFrame = коллекция(look.cardFrame);
  return (
    <section className="pe-card" aria-label="Так профиль видят другие" style={decor.vars} {...decor.attrs}>
      {cardFrame ? <FrameLayer collection={cardFrame} /> : null}
      {effect ? <EffectLayer key={effect.ключ} collection={effect} card={null} /> : null}
      <div className="pe-banner" style={{ background: look.bannerColor ?? undefined }}>
        {look.banner ? <img src={resolveApiUrlMaybe(look.banner)} alt="" draggable={false} /> : null}
      </div>
      <div className="pe-face">
        <Avatar name={look.name} seed={look.seed} src={look.avatar} size={80} рамка={look.frame} />
      </div>
      <div className="pe-card-body">
        <div className="pe-name-row" style={look.nameplate ? { background: фонПодложки(look.nameplate) ?? undefined } : undefined}>
          <strong {...nameStyleAttributes(look.nameStyle)}>{look.name}</strong>
        </div>
        {input('Отображаемое имя', name)}
        {input('Обращение', pronouns)}
        {input('О себе', bio, true)}
      </div>
    </section>
  );
}
