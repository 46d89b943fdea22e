// The nick style editor: a font, an effect and a palette (a named one or two own colours), tried on
// two previews, dark and light; the style is written only from parts the page knows.
import { useState, type CSSProperties } from 'react';
import { Avatar } from '../../../kit/Avatar';
import { Modal } from '../../../kit/Modal';
import { ПАЛИТРЫ_НИКА, ШРИФТЫ_НИКА, ЭФФЕКТЫ_НИКА, палитраНика, разобратьСтильНика, своиЦветаНика, стильНикаДоступен, записатьСтильНика, СВОЁ_УКРАШЕНИЕ, type NickStyle } from '../../../shared/looks';
import { ColourButton } from './ColourButton';
import type { Face } from './LookPicker';
import { PickerFooter, useWishList, WishButton, FOOT_NOTE } from './PickerDialog';
import { useShelf } from './useShelf';

export const NEW_NICK_STYLE = 'гротеск:градиент:янтарь';
const OWN_START = '#ffb35c,#ff5c8a';

export interface NickStyleEditorProps {
  начало: string | null;
  face: Face;
  level: string;
  onApply(value: string | null): void;
  onPreview?: (value: string) => void;
  onClose(): void;
}

const paintedName = (palette: string, tone: 'тёмная' | 'светлая'): CSSProperties => {
  const pair = палитраНика(palette)?.[tone];
  return pair ? { background: `linear-gradient(90deg, ${pair[0]}, ${pair[1]})`, WebkitBackgroundClip: 'text', backgroundClip: 'text', color: 'transparent' } : {};
};
const pickAny = (list: readonly { ключ: string }[], now: string): string => (list.length > 0 ? list[Math.floor(Math.random() * list.length)].ключ : now);

export function NickStyleEditor({ начало, face, level, onApply, onPreview, onClose }: NickStyleEditorProps) {
  const withdrawn = useShelf();
  const worn = разобратьСтильНика(начало);
  const [style, setStyle] = useState<NickStyle>(() => worn ?? разобратьСтильНика(NEW_NICK_STYLE)!);
  const wishes = useWishList();
  const offered = <T extends { ключ: string }>(list: readonly T[], kind: 'nameFont' | 'nameEffect' | 'namePalette', wornKey: string | undefined) =>
    list.filter((entry) => entry.ключ === wornKey || !withdrawn(kind, entry.ключ));
  const fonts = offered(ШРИФТЫ_НИКА, 'nameFont', worn?.шрифт);
  const effects = offered(ЭФФЕКТЫ_НИКА, 'nameEffect', worn?.эффект);
  const palettes = offered(ПАЛИТРЫ_НИКА, 'namePalette', worn?.палитра);
  const wornOwn = своиЦветаНика(worn?.палитра) !== null;
  const ownColours = !withdrawn('namePalette', СВОЁ_УКРАШЕНИЕ) || wornOwn;
  const own = своиЦветаНика(style.палитра) ?? (своиЦветаНика(OWN_START) as readonly [string, string]);
  const text = записатьСтильНика(style);
  const locked = !стильНикаДоступен(text, level);
  const set = (part: Partial<NickStyle>) => setStyle((now) => ({ ...now, ...part }));
  const chip = (pressed: boolean, label: string, onClick: () => void, look?: CSSProperties, swatch = false) => (
    <button key={label} type="button" className={swatch ? 'look-chip swatch' : 'look-chip'} aria-pressed={pressed} aria-label={swatch ? label : undefined} title={swatch ? label : undefined} style={look} onClick={onClick}>
      {swatch ? null : label}
    </button>
  );
  const footer = (
    <>
      {начало ? <button type="button" className="button subtle" onClick={() => onApply(null)}>Снять стиль</button> : null}
      {locked ? <WishButton wished={wishes.has(text)} onToggle={() => wishes.toggle(text)} /> : null}
      <PickerFooter locked={locked} lockedNote="Стиль ника — с подпиской QUORIN" unchanged={text === начало} onTryOn={onPreview ? () => onPreview(text) : undefined} onApply={() => onApply(text)} onClose={onClose} />
    </>
  );
  const previewIn = (tone: 'тёмная' | 'светлая', title: string) => (
    <div className="look-nick-preview" data-tone={tone} aria-label={title}>
      <small>{title}</small>
      <span className="look-preview-row">
        <Avatar name={face.name} seed={face.seed} src={face.avatar} size={32} рамка={face.frame} />
        <span>
          <strong style={paintedName(style.палитра, tone)}>{face.name}</strong>
          <small> В сети</small>
        </span>
      </span>
      <span>
        <strong style={paintedName(style.палитра, tone)}>{face.name}</strong> так имя выглядит в ленте
      </span>
    </div>
  );
  return (
    <Modal title="Стиль отображаемого имени" onClose={onClose} footer={footer} className="look-picker">
      <div className="look-preview look-nick-previews">
        {previewIn('тёмная', 'Тёмная тема')}
        {previewIn('светлая', 'Светлая тема')}
      </div>
      <h4>Шрифт</h4>
      <div className="look-chips">{fonts.map((font) => chip(style.шрифт === font.ключ, font.имя, () => set({ шрифт: font.ключ })))}</div>
      <h4>Эффект</h4>
      <div className="look-chips">{effects.map((effect) => chip(style.эффект === effect.ключ, effect.имя, () => set({ эффект: effect.ключ }), paintedName(style.палитра, 'тёмная')))}</div>
      <h4>Цвета</h4>
      <div className="look-chips">
        {palettes.map((palette) => chip(style.палитра === palette.ключ, palette.имя, () => set({ палитра: palette.ключ }), { background: `linear-gradient(135deg, ${palette.тёмная[0]}, ${palette.тёмная[1]})` }, true))}
      </div>
      {ownColours ? (
        <>
          <h4>Свои цвета</h4>
          <div className="look-theme">
            <ColourButton label="Основной" value={own[0]} onColour={(colour) => set({ палитра: `${colour},${own[1]}` })} />
            <ColourButton label="Второй" value={own[1]} onColour={(colour) => set({ палитра: `${own[0]},${colour}` })} />
          </div>
          <p className="look-foot-note">Тон, насыщенность и HEX. На светлом и тёмном фоне светлота имени адаптируется.</p>
        </>
      ) : null}
      <div className="look-theme">
        <button type="button" className="button" onClick={() => setStyle((now) => ({ шрифт: pickAny(fonts, now.шрифт), эффект: pickAny(effects, now.эффект), палитра: pickAny(palettes, now.палитра) }))}>Удиви меня</button>
      </div>
      <p className="look-foot-note">Стиль виден везде: в ленте, списках, личке и карточке. Где имя красит роль, стиль сильнее её цвета. «Перелив» движется под курсором.</p>
      <p className="look-foot-note">{FOOT_NOTE}</p>
    </Modal>
  );
}
