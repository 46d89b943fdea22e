// The tag page's pickers: icons by pack with their locks, colour tiles that show the current icon
// in each colour with the contrast warning, and the letter styles and fonts drawn as tag marks.
import { useState } from 'react';
import { ServerTagMark } from '../../../kit/ServerTagMark';
import { УРОВНИ_СЕРВЕРА } from '../../../shared/ceilings';
import {
  GUILD_TAG_COLORS,
  GUILD_TAG_COLOR_NAMES,
  GUILD_TAG_FONT_NAMES,
  GUILD_TAG_FONTS,
  GUILD_TAG_ICON_TABLE,
  GUILD_TAG_ICONS,
  GUILD_TAG_LETTERS,
  GUILD_TAG_PACKS,
  GUILD_TAG_BACKGROUNDS,
  GUILD_TAG_PERK_LEVELS,
  guildTagContrast,
  guildTagIconOpen,
  guildTagNative,
  visibleGuildTagColor,
  type GuildTagFont,
  type GuildTagIcon,
  type GuildTagLetters,
} from '../../../shared/guildTagRules';
import { отношениеЯркостей, разобратьЦвет } from '../../../shared/colours';
import type { TagDraft } from './tagEditor';

function TagIcon({ icon, color, accent }: { icon: string; color: string; accent: string | null }) {
  return (
    <svg className="tag-icon" aria-hidden="true" viewBox="0 0 16 16" style={{ color, ['--guild-tag-icon-accent' as string]: accent ?? undefined }}>
      <use href={`/guild-tag-icons-v2.svg#${icon}`} />
    </svg>
  );
}

const levelIndex = (level: string) => (УРОВНИ_СЕРВЕРА as readonly string[]).indexOf(level);

export function IconPacks({ draft, saved, level, disabled, onPick }: { draft: TagDraft; saved: string | null; level: string; disabled: boolean; onPick: (icon: GuildTagIcon) => void }) {
  const [all, setAll] = useState(false);
  const chosenOutside = GUILD_TAG_ICON_TABLE[draft.icon as GuildTagIcon]?.[1] !== 'base';
  const shown = all || chosenOutside ? GUILD_TAG_PACKS : GUILD_TAG_PACKS.slice(0, 1);
  const hidden = GUILD_TAG_ICONS.filter((icon) => GUILD_TAG_ICON_TABLE[icon][1] !== 'base').length;
  return (
    <div className="tag-packs">
      {shown.map((pack) => {
        const locked = pack.level > Math.max(levelIndex(level), 1);
        return (
          <fieldset key={pack.key} className="tag-pack">
            <legend>
              {pack.name}
              {locked ? <span className="tag-lock"> с Уровня {pack.level}</span> : null}
            </legend>
            <div className="tag-tiles" role="radiogroup" aria-label={`Набор «${pack.name}»`}>
              {GUILD_TAG_ICONS.filter((icon) => GUILD_TAG_ICON_TABLE[icon][1] === pack.key).map((icon) => {
                const native = guildTagNative(icon);
                const blocked = !guildTagIconOpen(icon, level) && icon !== saved;
                return (
                  <button key={icon} type="button" role="radio" aria-checked={draft.icon === icon} className="tag-tile" disabled={disabled || blocked} aria-label={`${GUILD_TAG_ICON_TABLE[icon][0]}, набор «${pack.name}»`} onClick={() => onPick(icon)}>
                    <TagIcon icon={icon} color={native.color} accent={native.accent} />
                  </button>
                );
              })}
            </div>
          </fieldset>
        );
      })}
      {chosenOutside ? null : (
        <button type="button" className="tag-link" onClick={() => setAll(!all)}>
          {all ? 'Свернуть значки' : `Показать все значки · ещё ${hidden}`}
        </button>
      )}
    </div>
  );
}

/** Where a colour gets lost: on both themes, the dark one or the light one; null when it reads on both. */
export function whereLost(colour: string): string | null {
  const rgb = разобратьЦвет(colour);
  if (!rgb || guildTagContrast(colour) >= 3) return null;
  const [dark, light] = GUILD_TAG_BACKGROUNDS.map((backdrop) => отношениеЯркостей(rgb, backdrop) < 3);
  return dark && light ? 'на обеих темах' : dark ? 'на тёмной теме' : 'на светлой теме';
}

export function ColourTiles(props: { label: string; icon: string; value: string | null; nullLabel: string; disabled: boolean; lockedLevel?: number | null; numbered?: boolean; onPick: (colour: string | null) => void }) {
  const { label, icon, value, nullLabel, disabled, lockedLevel = null, numbered = false, onPick } = props;
  const native = guildTagNative(icon);
  const lost = value !== null ? whereLost(value) : null;
  const off = disabled || lockedLevel !== null;
  return (
    <div className="tag-colours">
      {lockedLevel !== null ? <span className="tag-lock">с Уровня {lockedLevel}</span> : null}
      <div className="tag-tiles" role="radiogroup" aria-label={label}>
        <button type="button" role="radio" aria-checked={value === null} className="tag-tile" disabled={off} aria-label={nullLabel} title={nullLabel} onClick={() => onPick(null)}>
          <TagIcon icon={icon} color={native.color} accent={native.accent} />
        </button>
        {GUILD_TAG_COLORS.map((colour, i) => (
          <button key={colour} type="button" role="radio" aria-checked={value === colour} className="tag-tile" disabled={off} aria-label={numbered ? `${label} ${i + 1} из 13` : `Цвет «${GUILD_TAG_COLOR_NAMES[i]}»`} title={GUILD_TAG_COLOR_NAMES[i]} onClick={() => onPick(colour)}>
            <TagIcon icon={icon} color={numbered ? native.color : colour} accent={numbered ? colour : native.accent} />
          </button>
        ))}
        <label className="tag-tile tag-own" title="Свой цвет">
          <input type="color" aria-label={numbered ? 'Выбрать любой второй цвет' : 'Свой цвет'} disabled={off} value={value ?? native.color} onChange={(event) => onPick(event.target.value)} />
        </label>
      </div>
      {lost && value !== null ? (
        <p className="gs-error" role="alert">
          Цвет теряется {lost}: тег у имени нужно разглядеть на обеих.{' '}
          <button type="button" className="tag-link" disabled={disabled} onClick={() => onPick(visibleGuildTagColor(value))}>
            Взять ближайший видимый
          </button>
        </p>
      ) : null}
    </div>
  );
}

export function FontAndLetters({ guildId, draft, saved, level, disabled, onPick }: { guildId: string; draft: TagDraft; saved: TagDraft | null; level: string; disabled: boolean; onPick: (change: Partial<TagDraft>) => void }) {
  const index = levelIndex(level);
  const sample = (change: Partial<TagDraft>) => ({ guildId, config: { text: draft.text.trim() === '' ? 'ТЕГ' : draft.text.trim(), icon: draft.icon as GuildTagIcon, ...(draft.color ? { color: draft.color } : {}), ...(draft.accent ? { accent: draft.accent } : {}), ...change } as never });
  const fontLocked = index < GUILD_TAG_PERK_LEVELS.font;
  const lettersLevel = (letters: GuildTagLetters) => (letters === 'gradient' ? GUILD_TAG_PERK_LEVELS.letters : letters === 'tinted' ? GUILD_TAG_PERK_LEVELS.tinted : 0);
  return (
    <>
      <section className="set-section">
        <h3 className="set-h">Шрифт букв</h3>
        {fontLocked ? <span className="tag-lock">с Уровня {GUILD_TAG_PERK_LEVELS.font}</span> : null}
        <div className="tag-options" role="radiogroup" aria-label="Шрифт букв">
          {GUILD_TAG_FONTS.map((font: GuildTagFont) => (
            <button key={font} type="button" role="radio" aria-checked={draft.font === font} className="tag-option" disabled={disabled || (fontLocked && font !== 'обычный' && saved?.font !== font)} aria-label={GUILD_TAG_FONT_NAMES[font]} onClick={() => onPick({ font })}>
              <ServerTagMark inControl tag={sample(font === 'обычный' ? {} : { font })} />
              <span>{GUILD_TAG_FONT_NAMES[font]}</span>
            </button>
          ))}
        </div>
      </section>
      <section className="set-section">
        <h3 className="set-h">Цвет букв</h3>
        <div className="tag-options" role="radiogroup" aria-label="Цвет букв">
          {(Object.keys(GUILD_TAG_LETTERS) as GuildTagLetters[]).map((letters) => {
            const locked = index < lettersLevel(letters) && saved?.letters !== letters;
            return (
              <button key={letters} type="button" role="radio" aria-checked={draft.letters === letters} className="tag-option" disabled={disabled || locked} aria-label={GUILD_TAG_LETTERS[letters]} onClick={() => onPick({ letters })}>
                <ServerTagMark inControl tag={sample(letters === 'plain' ? {} : { letters })} />
                <span>
                  {GUILD_TAG_LETTERS[letters]}
                  {index < lettersLevel(letters) ? <span className="tag-lock"> с Уровня {lettersLevel(letters)}</span> : null}
                </span>
              </button>
            );
          })}
        </div>
      </section>
    </>
  );
}
