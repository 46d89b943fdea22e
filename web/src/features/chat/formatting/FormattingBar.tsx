// The small bar over a field's selection that toggles the formats; its buttons never take the focus
// from the field, so the selection stays and formats can be stacked.
import { Code, EyeSlash, Quotes, TextB, TextItalic, TextStrikethrough, TextUnderline, type Icon } from '@phosphor-icons/react';
import type { RefObject } from 'react';
import { createPortal } from 'react-dom';
import { activeFormats } from './activeFormats';
import { applyFormat } from './applyFormat';
import { FORMATS, type FormatId } from './formats';
import { BUTTON, COARSE_BUTTON, toolbarPlace } from './toolbarPlace';
import { useSelectionPlace } from './useSelectionPlace';

const ICONS: Record<FormatId, Icon> = {
  bold: TextB,
  italic: TextItalic,
  underline: TextUnderline,
  strike: TextStrikethrough,
  code: Code,
  spoiler: EyeSlash,
  quote: Quotes,
};

const coarse = () => typeof matchMedia === 'function' && matchMedia('(pointer: coarse)').matches;

export function FormattingBar({ field }: { field: RefObject<HTMLTextAreaElement | null> }) {
  const place = useSelectionPlace(field);
  const element = field.current;
  if (!place || !element || element.readOnly || element.disabled) return null;
  const button = coarse() ? COARSE_BUTTON : BUTTON;
  const { left, top, width } = toolbarPlace(place, button, window.innerWidth, FORMATS.length);
  const active = activeFormats(place.text, place.start, place.end);
  return createPortal(
    <div
      role="toolbar"
      aria-label="Форматирование"
      className="fmt-bar"
      style={{ left, top, width, height: button + 8, ['--fmt-button' as string]: `${button}px` }}
      onPointerDown={(event) => event.preventDefault()}
      onMouseDown={(event) => event.preventDefault()}
    >
      {FORMATS.map((format) => {
        const Glyph = ICONS[format.id];
        return (
          <button key={format.id} type="button" tabIndex={-1} aria-label={format.label} data-tip={format.label} aria-pressed={active.has(format.id)} onClick={() => applyFormat(element, format)}>
            <Glyph size={18} weight={active.has(format.id) ? 'bold' : 'regular'} aria-hidden="true" />
          </button>
        );
      })}
    </div>,
    document.body,
  );
}
