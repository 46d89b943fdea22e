// The avatar frame and nameplate pickers: own items to apply, locked ones to look at (and, for a
// frame, to try on in the editor), withdrawn ones left out unless worn.
import { Heart, Lock } from '@phosphor-icons/react';
import { useState } from 'react';
import { Modal } from '../../../kit/Modal';
import { Avatar } from '../../../kit/Avatar';
import { РАМКИ, ПОДЛОЖКИ, рамкаДоступна, подложкаДоступна, фонПодложки } from '../../../shared/looks';
import { offeredItems, type Offer } from './offered';
import { useShelf } from './useShelf';
import './lookPicker.css';

type Kind = 'frame' | 'nameplate';
const KINDS: Readonly<Record<Kind, { title: string; own: string; shop: string; note: string; catalogue: readonly (Offer & { описание: string })[]; available: (key: string, level: string) => boolean }>> = {
  frame: { title: 'Сменить рамку аватара', own: 'Ваши рамки', shop: 'Посетите магазин', note: 'Эта рамка — с подпиской QUORIN', catalogue: РАМКИ, available: рамкаДоступна },
  nameplate: { title: 'Изменить бейджик', own: 'Ваши бейджики', shop: 'Бейджики с подпиской', note: 'Этот бейджик — с подпиской QUORIN', catalogue: ПОДЛОЖКИ, available: подложкаДоступна },
};

export interface LookPickerProps {
  вид: Kind;
  начало: string | null;
  /** What the account wears now: offered even when withdrawn. */
  worn: string | null;
  face: { name: string; seed: string; avatar: string | null; frame: string | null };
  level: string;
  onApply(value: string | null): void;
  onPreview?: (value: string) => void;
  onClose(): void;
}

export function LookPicker({ вид, начало, worn, face, level, onApply, onPreview, onClose }: LookPickerProps) {
  const kind = KINDS[вид];
  const withdrawn = useShelf();
  const [chosen, setChosen] = useState<string | null>(начало);
  const [shown, setShown] = useState<string | null>(null);
  const [wished, setWished] = useState<ReadonlySet<string>>(new Set());
  const { own, shop } = offeredItems(kind.catalogue, worn, (item) => withdrawn(вид, item), (item) => kind.available(item, level));
  const locked = chosen !== null && !kind.available(chosen, level);
  // Nameplates are never tried on; a locked frame is, where the editor offers it.
  const preview = locked && вид === 'frame' ? onPreview : undefined;
  const face2 = shown ?? chosen;
  const tile = (entry: Offer | null, shopTile = false) => {
    const key = entry?.ключ ?? null;
    return (
      <li key={key ?? 'пусто'}>
        <button
          type="button"
          className="look-tile"
          aria-pressed={chosen === key}
          onClick={() => setChosen(key)}
          onMouseEnter={() => setShown(key)}
          onFocus={() => setShown(key)}
          style={вид === 'nameplate' && key ? { background: фонПодложки(key) ?? undefined } : undefined}
        >
          {shopTile ? <Lock size={12} aria-hidden /> : null}
          <span>{entry?.имя ?? 'Пусто'}</span>
        </button>
        {shopTile && key ? (
          <button type="button" className="icon-button look-wish" aria-pressed={wished.has(key)} onClick={() => setWished((all) => toggled(all, key))}>
            <Heart size={12} weight={wished.has(key) ? 'fill' : 'regular'} aria-hidden />
            {wished.has(key) ? 'В вишлисте' : 'В вишлист'}
          </button>
        ) : null}
      </li>
    );
  };
  const footer = (
    <>
      {locked ? <span className="look-note">{kind.note}</span> : null}
      <button type="button" className="button" onClick={onClose}>Отмена</button>
      <button
        type="button"
        className="button primary"
        disabled={chosen === начало || (locked && !preview)}
        onClick={() => (locked ? preview?.(chosen!) : onApply(chosen))}
      >
        {locked && вид === 'frame' ? 'Посмотреть в профиле' : 'Применить'}
      </button>
    </>
  );
  return (
    <Modal title={kind.title} onClose={onClose} footer={footer} className="look-picker">
      <div className="look-preview" onMouseLeave={() => setShown(null)}>
        <span className="look-preview-row" style={вид === 'nameplate' && face2 ? { background: фонПодложки(face2) ?? undefined } : undefined}>
          <Avatar name={face.name} seed={face.seed} src={face.avatar} size={32} рамка={вид === 'frame' ? face2 : face.frame} />
          <strong>{face.name}</strong>
        </span>
      </div>
      <h4>{kind.own}</h4>
      <ul className="look-tiles" onMouseLeave={() => setShown(null)}>
        {tile(null)}
        {own.map((entry) => tile(entry))}
        <li><span className="look-tile off" aria-disabled="true" title="Магазин — в разработке">Магазин</span></li>
      </ul>
      {shop.length > 0 ? (
        <>
          <h4>{kind.shop}</h4>
          <ul className="look-tiles" onMouseLeave={() => setShown(null)}>{shop.map((entry) => tile(entry, true))}</ul>
        </>
      ) : null}
      <p className="look-foot-note">Закрытое открывается с подпиской. Открытое сейчас останется открытым — отданное даром не отбирается.</p>
    </Modal>
  );
}

function toggled(all: ReadonlySet<string>, key: string): ReadonlySet<string> {
  const next = new Set(all);
  if (!next.delete(key)) next.add(key);
  return next;
}
