// The card's background, effect and frame pickers. The background one also makes an own theme of two
// colours; the preview is a small card wearing the choice over the current look.
import { useState } from 'react';
import { Avatar } from '../../../kit/Avatar';
import { useSession } from '../../../services/session/useSession';
import { КОЛЛЕКЦИИ, коллекция, разобратьТемуПрофиля, фонПрофиляДоступен, эффектПрофиляДоступен, рамкаПрофиляДоступна, СВОЁ_УКРАШЕНИЕ, type DecorKind } from '../../../shared/looks';
import { EffectLayer } from '../card/EffectLayer';
import { FrameLayer } from '../card/FrameLayer';
import { profileDecor } from '../card/ProfileDecor';
import '../card/profileCard.css';
import { ColourButton } from './ColourButton';
import type { Face } from './LookPicker';
import { offeredItems } from './offered';
import { PickerDialog } from './PickerDialog';
import { useShelf } from './useShelf';

export type CardKind = 'фон' | 'эффект' | 'рамкаКарточки';

const KINDS: Readonly<Record<CardKind, { title: string; empty: string; shelf: DecorKind; open: (value: unknown, level: string) => boolean }>> = {
  фон: { title: 'Сменить фон профиля', empty: 'Без фона', shelf: 'profileBg', open: фонПрофиляДоступен },
  эффект: { title: 'Сменить эффект профиля', empty: 'Без эффекта', shelf: 'profileEffect', open: эффектПрофиляДоступен },
  рамкаКарточки: { title: 'Сменить рамку профиля', empty: 'Без рамки', shelf: 'profileFrame', open: рамкаПрофиляДоступна },
};
export const DEFAULT_THEME = { верх: '#7c5cff', низ: '#18151f' } as const;
export const themeText = (top: string, bottom: string): string => `theme:${top},${bottom}`;
const THEME_ABOUT = 'Плавный переход двух цветов по всей карточке на затемнённой подложке. Баннер и украшения выбираются отдельно.';
const EFFECT_NOTE = 'Эффект проигрывается, когда карточку открывают и наводят на неё курсор, — и не играет, если включено «Меньше движения».';

export interface CardDecorPickerProps {
  вид: CardKind;
  начало: string;
  worn: string;
  face: Face;
  /** The card's current background and frame, under the item being chosen. */
  background: string;
  cardFrame: string;
  level: string;
  onApply(value: string): void;
  onPreview?: (value: string) => void;
  onClose(): void;
}

function About({ value, empty }: { value: string; empty: string }) {
  if (разобратьТемуПрофиля(value)) return <p className="look-about">Своя тема. {THEME_ABOUT}</p>;
  const entry = коллекция(value);
  return <p className="look-about">{entry ? `${entry.имя}. ${entry.описание}` : `${empty}. Карточка как сейчас.`}</p>;
}

export function CardDecorPicker(props: CardDecorPickerProps) {
  const { вид, level } = props;
  const kind = KINDS[вид];
  const withdrawn = useShelf();
  const appTheme = useSession((state) => String(state.user?.settings?.theme ?? 'ash'));
  const [chosen, setChosen] = useState<string>(props.начало);
  const startTheme = разобратьТемуПрофиля(props.начало) ?? DEFAULT_THEME;
  const [theme, setTheme] = useState({ верх: startTheme.верх, низ: startTheme.низ });
  const { own, shop } = offeredItems(КОЛЛЕКЦИИ, props.worn, (item) => withdrawn(kind.shelf, item), (item) => kind.open(item, level));
  const themed = вид === 'фон' && (!withdrawn('profileBg', СВОЁ_УКРАШЕНИЕ) || разобратьТемуПрофиля(props.worn) !== null);
  const pickColour = (part: 'верх' | 'низ', colour: string) => {
    const next = { ...theme, [part]: colour };
    setTheme(next);
    setChosen(themeText(next.верх, next.низ));
  };
  const ownTheme = themeText(theme.верх, theme.низ);
  const lead = themed ? (
    <>
      <h4>Тема профиля</h4>
      <div className="look-theme">
        <button type="button" className="look-tile" aria-pressed={chosen === ownTheme} style={{ background: `linear-gradient(135deg, ${theme.верх}, ${theme.низ})`, color: '#fff' }} onClick={() => setChosen(ownTheme)}>
          Своя тема
        </button>
        <ColourButton label="Основной" value={theme.верх} onColour={(colour) => pickColour('верх', colour)} />
        <ColourButton label="Второй" value={theme.низ} onColour={(colour) => pickColour('низ', colour)} />
      </div>
    </>
  ) : null;
  const preview = (shown: string | null) => {
    const value = shown ?? '';
    const background = вид === 'фон' ? value : props.background;
    const decor = profileDecor(background, appTheme);
    const effect = вид === 'эффект' ? коллекция(value) : null;
    const frame = коллекция(вид === 'рамкаКарточки' ? value : props.cardFrame);
    return (
      <div className="look-preview-column">
        <div className="look-card-preview" style={decor.vars} {...decor.attrs}>
          {frame ? <FrameLayer collection={frame} /> : null}
          {effect ? <EffectLayer key={effect.ключ} collection={effect} card={null} /> : null}
          <Avatar name={props.face.name} seed={props.face.seed} src={props.face.avatar} size={56} рамка={props.face.frame} />
          <strong>{props.face.name}</strong>
        </div>
        <About value={value} empty={kind.empty} />
        {вид === 'эффект' ? <p className="look-about">{EFFECT_NOTE}</p> : null}
      </div>
    );
  };
  return (
    <PickerDialog
      title={kind.title}
      ownTitle="Ваше оформление"
      shopTitle="Посетите магазин"
      empty={{ label: kind.empty, value: '' }}
      own={own}
      shop={shop}
      начало={props.начало}
      chosen={chosen}
      onChoose={(value) => setChosen(value ?? '')}
      isOpen={(value) => kind.open(value, level)}
      lockedNote="Это оформление — с подпиской QUORIN"
      onPreview={props.onPreview}
      onApply={(value) => props.onApply(value ?? '')}
      onClose={props.onClose}
      tileLook={(key) => {
        const entry = коллекция(key);
        return entry ? { background: `linear-gradient(180deg, color-mix(in srgb, ${entry.акцент} 30%, ${entry.тон}), ${entry.тон})`, color: '#f2f3f5', borderColor: entry.акцент } : undefined;
      }}
      preview={preview}
      lead={lead}
    />
  );
}
