// The name style buttons: styles the server's level does not reach are locked; a chosen style above
// the level stays chosen and comes back by itself.
import { Lock } from '@phosphor-icons/react';
import { УРОВНИ_СЕРВЕРА } from '../../../shared/ceilings';
import { СТИЛИ_РОЛИ, УРОВЕНЬ_ДЛЯ_СТИЛЯ, уровняХватает, действующийСтиль, type RoleStyle } from '../../../store/guilds';

export const STYLE_NAMES: Readonly<Record<RoleStyle, string>> = { одноцветный: 'Одноцветный', градиент: 'Градиент', голограмма: 'Голограмма' };
const GENITIVE: Readonly<Record<string, string>> = { 'без буста': 'уровне 0', 'буст 1': 'уровне 1', 'буст 2': 'уровне 2', 'буст 3': 'уровне 3' };
const levelName = (level: string) => `Уровень ${Math.max(0, (УРОВНИ_СЕРВЕРА as readonly string[]).indexOf(level))}`;

export const keptStyleText = (style: RoleStyle) => `Выбран стиль «${STYLE_NAMES[style]}» — он сохранён и вернётся сам, как только серверу хватит уровня. Ничего не потеряно.`;

function lockedLine(locked: RoleStyle[]): string {
  const names = locked.map((style, index) => (index === 0 ? STYLE_NAMES[style] : STYLE_NAMES[style].toLowerCase()));
  const joined = names.length > 1 ? `${names.slice(0, -1).join(', ')} и ${names.at(-1)}` : names[0];
  return `${joined} ${locked.length > 1 ? 'открываются' : 'открывается'} бустом сервера`;
}

export function StyleChooser({ chosen, level, disabled, onPick, открытьБусты }: { chosen: RoleStyle; level: string; disabled: boolean; onPick: (style: RoleStyle) => void; открытьБусты?: () => void }) {
  const locked = СТИЛИ_РОЛИ.filter((style) => !уровняХватает(level, style));
  const kept = действующийСтиль(chosen, level) !== chosen;
  return (
    <div className="roles-styles" data-настройка="Стиль имени">
      <span className="gs-field">Стиль имени</span>
      <div className="roles-style-row" role="radiogroup" aria-label="Стиль имени">
        {СТИЛИ_РОЛИ.map((style) => {
          const closed = locked.includes(style);
          return (
            <button
              key={style}
              type="button"
              role="radio"
              aria-checked={style === chosen}
              className="roles-style"
              disabled={disabled || (closed && style !== chosen)}
              data-tip={closed ? `Открывается на ${GENITIVE[УРОВЕНЬ_ДЛЯ_СТИЛЯ[style]]}` : undefined}
              onClick={() => !closed && onPick(style)}
            >
              {STYLE_NAMES[style]}
              {closed ? (
                <span className="roles-style-lock">
                  <Lock size={12} aria-hidden="true" /> {levelName(УРОВЕНЬ_ДЛЯ_СТИЛЯ[style])}
                </span>
              ) : null}
            </button>
          );
        })}
      </div>
      {kept ? (
        <p className="set-status" role="status">
          {keptStyleText(chosen)}
        </p>
      ) : null}
      {открытьБусты && locked.length > 0 ? (
        <p className="set-hint">
          {lockedLine(locked)}{' '}
          <button type="button" className="set-link" onClick={открытьБусты}>
            К бустам
          </button>
        </p>
      ) : null}
    </div>
  );
}
