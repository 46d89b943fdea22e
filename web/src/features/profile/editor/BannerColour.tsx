// The banner colour's tile: it opens the colour picker beside it (below it on a narrow window),
// starting from the colour, else the avatar's tone, with the avatar's palette as suggestions. Every
// move of the picker is written to the draft.
import { useState } from 'react';
import { seededColour } from '../../../kit/avatarLook';
import { ColorPicker } from '../../../kit/ColorPicker';
import { isNarrow } from '../../../kit/narrow';
import { resolveApiUrlMaybe } from '../../../services/api/serviceOrigins';
import { useAvatarPalette } from '../../chat';

const GAP = 8;

interface Props {
  label: string;
  /** The draft's colour, "" when none. */
  value: string;
  /** Shown on the tile while no colour is set (the account's colour on a server look). */
  fallback?: string | null;
  avatar: string | null;
  banner: string | null;
  seed: string;
  onChange(colour: string): void;
}

const address = (picture: string | null) => (picture ? (resolveApiUrlMaybe(picture) as string) : null);

export function BannerColour({ label, value, fallback = null, avatar, banner, seed, onChange }: Props) {
  const face = address(avatar);
  const [tone] = useAvatarPalette(face, seededColour(seed), 1);
  const palette = useAvatarPalette(face, tone, 5);
  const [at, setAt] = useState<{ x: number; y: number } | null>(null);
  const shown = value || fallback;
  return (
    <>
      <button
        type="button"
        className="pe-colour-tile"
        aria-label={label}
        aria-expanded={at !== null}
        onClick={(event) => {
          const box = event.currentTarget.getBoundingClientRect();
          setAt(isNarrow() ? { x: box.left, y: box.bottom + GAP } : { x: box.right + GAP, y: box.top });
        }}
      >
        <span className="pe-colour-swatch" style={{ background: shown ?? tone }} data-empty={shown ? undefined : ''} aria-hidden="true" />
        <span>{value || 'Выбрать цвет'}</span>
      </button>
      {at ? (
        <ColorPicker at={at} value={value || tone} предложения={palette} картинка={face ?? address(banner)} onPreview={onChange} onCommit={onChange} onClose={() => setAt(null)} />
      ) : null}
    </>
  );
}
