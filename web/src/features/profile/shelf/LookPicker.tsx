// The avatar frame and nameplate pickers: own items to apply, locked ones to look at (and, for a
// frame, to try on in the editor), withdrawn ones left out unless worn.
import { useState } from 'react';
import { Avatar } from '../../../kit/Avatar';
import { РАМКИ, ПОДЛОЖКИ, рамкаДоступна, подложкаДоступна, фонПодложки } from '../../../shared/looks';
import { offeredItems, type Offer } from './offered';
import { PickerDialog } from './PickerDialog';
import { useShelf } from './useShelf';

type Kind = 'frame' | 'nameplate';
const KINDS: Readonly<Record<Kind, { title: string; own: string; shop: string; note: string; catalogue: readonly (Offer & { описание: string })[]; available: (key: string, level: string) => boolean }>> = {
  frame: { title: 'Сменить рамку аватара', own: 'Ваши рамки', shop: 'Посетите магазин', note: 'Эта рамка — с подпиской QUORIN', catalogue: РАМКИ, available: рамкаДоступна },
  nameplate: { title: 'Изменить бейджик', own: 'Ваши бейджики', shop: 'Бейджики с подпиской', note: 'Этот бейджик — с подпиской QUORIN', catalogue: ПОДЛОЖКИ, available: подложкаДоступна },
};

export interface Face {
  name: string;
  seed: string;
  avatar: string | null;
  frame: string | null;
}

export interface LookPickerProps {
  вид: Kind;
  начало: string | null;
  /** What the account wears now: offered even when withdrawn. */
  worn: string | null;
  face: Face;
  level: string;
  onApply(value: string | null): void;
  onPreview?: (value: string) => void;
  onClose(): void;
}

export function LookPicker({ вид, начало, worn, face, level, onApply, onPreview, onClose }: LookPickerProps) {
  const kind = KINDS[вид];
  const withdrawn = useShelf();
  const [chosen, setChosen] = useState<string | null>(начало);
  const { own, shop } = offeredItems(kind.catalogue, worn, (item) => withdrawn(вид, item), (item) => kind.available(item, level));
  const plate = (key: string | null) => (вид === 'nameplate' && key ? { background: фонПодложки(key) ?? undefined } : undefined);
  return (
    <PickerDialog
      title={kind.title}
      ownTitle={kind.own}
      shopTitle={kind.shop}
      empty={{ label: 'Пусто', value: null }}
      own={own}
      shop={shop}
      начало={начало}
      chosen={chosen}
      onChoose={setChosen}
      isOpen={(key) => kind.available(key, level)}
      lockedNote={kind.note}
      // Nameplates are never tried on; a locked frame is, where the editor offers it.
      onPreview={вид === 'frame' ? onPreview : undefined}
      onApply={onApply}
      onClose={onClose}
      tileLook={plate}
      preview={(shown) => (
        <span className="look-preview-row" style={plate(shown)}>
          <Avatar name={face.name} seed={face.seed} src={face.avatar} size={32} рамка={вид === 'frame' ? shown : face.frame} />
          <strong>{face.name}</strong>
        </span>
      )}
    />
  );
}
