// The profile theme in the styles column: the gradient of the two colours, each opened from its
// button; a change is applied where the person's level opens themes, and only tried on elsewhere.
import { ColourButton } from '../shelf/ColourButton';
import { DEFAULT_THEME, themeText } from '../shelf/CardDecorPicker';
import { разобратьТемуПрофиля } from '../../../shared/looks';

interface Props {
  /** The background shown now (with the try-on layer). */
  background: string;
  available(theme: string): boolean;
  onApply(theme: string): void;
  /** Missing where nothing may be tried on. */
  onPreview?: (theme: string) => void;
  /** Why the strip is off, when its caller turns it off. */
  disabled?: string;
}

export function ThemeStrip({ background, available, onApply, onPreview, disabled }: Props) {
  const current = разобратьТемуПрофиля(background) ?? DEFAULT_THEME;
  const text = (part: 'верх' | 'низ', colour: string) => (part === 'верх' ? themeText(colour, current.низ) : themeText(current.верх, colour));
  const off = disabled ?? (!available(themeText(current.верх, current.низ)) && !onPreview ? 'Фон и эффект профиля входят в подписку.' : undefined);
  const change = (part: 'верх' | 'низ', colour: string) => {
    const theme = text(part, colour);
    if (available(theme)) onApply(theme);
    else onPreview?.(theme);
  };
  const open = () => {
    if (!разобратьТемуПрофиля(background)) onPreview?.(themeText(current.верх, current.низ));
  };
  return (
    <div className="pe-theme" title={off}>
      <span className="pe-theme-strip" style={{ background: `linear-gradient(90deg, ${current.верх}, ${current.низ})` }} aria-hidden="true" />
      <ColourButton label="Основной" value={current.верх} disabled={off !== undefined} onOpen={open} onColour={(colour) => change('верх', colour)} />
      <ColourButton label="Акцентный" value={current.низ} disabled={off !== undefined} onOpen={open} onColour={(colour) => change('низ', colour)} />
    </div>
  );
}
