// A colour of a look (a theme's or a nick's own colours): its swatch opens the colour picker, and
// only a lower-case #rrggbb colour is taken, so the look's text never holds anything else.
import { useState } from 'react';
import { ColorPicker } from '../../../kit/ColorPicker';

const LOOK_COLOUR = /^#[0-9a-f]{6}$/;
export const lookColour = (colour: string): string | null => (LOOK_COLOUR.test(colour) ? colour : null);

export function ColourButton({ label, value, disabled, title, onOpen, onColour }: { label: string; value: string; disabled?: boolean; title?: string; onOpen?: () => void; onColour(colour: string): void }) {
  const [at, setAt] = useState<{ x: number; y: number } | null>(null);
  const take = (colour: string) => {
    const accepted = lookColour(colour);
    if (accepted) onColour(accepted);
  };
  return (
    <>
      <button
        type="button"
        className="look-colour"
        disabled={disabled}
        title={title}
        onClick={(event) => {
          const box = event.currentTarget.getBoundingClientRect();
          onOpen?.();
          setAt({ x: box.left, y: box.bottom + 6 });
        }}
      >
        <span className="look-swatch" style={{ background: value }} aria-hidden="true" />
        {label}
      </button>
      {at ? <ColorPicker at={at} value={value} onPreview={() => undefined} onCommit={take} onClose={() => setAt(null)} /> : null}
    </>
  );
}
