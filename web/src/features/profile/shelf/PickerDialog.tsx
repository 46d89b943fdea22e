// What every look picker shares: the own tiles with an empty choice and the shop tile, the locked
// tiles with their wish-list heart, a preview that follows the pointer, and the footer whose main
// button applies an open item or tries a locked one on.
import { Heart, Lock } from '@phosphor-icons/react';
import { useState, type CSSProperties, type ReactNode } from 'react';
import { Modal } from '../../../kit/Modal';
import type { Offer } from './offered';
import './lookPicker.css';

export function WishButton({ wished, onToggle }: { wished: boolean; onToggle(): void }) {
  return (
    <button type="button" className="icon-button look-wish" aria-pressed={wished} onClick={onToggle}>
      <Heart size={12} weight={wished ? 'fill' : 'regular'} aria-hidden />
      {wished ? 'В вишлисте' : 'В вишлист'}
    </button>
  );
}

export function useWishList(): { has(key: string): boolean; toggle(key: string): void } {
  const [wished, setWished] = useState<ReadonlySet<string>>(new Set());
  return {
    has: (key) => wished.has(key),
    toggle: (key) =>
      setWished((all) => {
        const next = new Set(all);
        if (!next.delete(key)) next.add(key);
        return next;
      }),
  };
}

export function PickerFooter({ locked, lockedNote, unchanged, onTryOn, onApply, onClose }: { locked: boolean; lockedNote: string; unchanged: boolean; onTryOn?: () => void; onApply(): void; onClose(): void }) {
  return (
    <>
      {locked ? <span className="look-note">{lockedNote}</span> : null}
      <button type="button" className="button" onClick={onClose}>Отмена</button>
      <button type="button" className="button primary" disabled={unchanged || (locked && !onTryOn)} onClick={() => (locked ? onTryOn?.() : onApply())}>
        {locked && onTryOn ? 'Посмотреть в профиле' : 'Применить'}
      </button>
    </>
  );
}

export const FOOT_NOTE = 'Закрытое открывается с подпиской. Открытое сейчас останется открытым — отданное даром не отбирается.';

export interface PickerDialogProps {
  title: string;
  ownTitle: string;
  shopTitle: string;
  empty: { label: string; value: string | null };
  own: readonly Offer[];
  shop: readonly Offer[];
  начало: string | null;
  chosen: string | null;
  onChoose(value: string | null): void;
  /** Whether a value is open to the person. */
  isOpen(value: string): boolean;
  lockedNote: string;
  /** Offered where the editor lets a locked item be tried on. */
  onPreview?: (value: string) => void;
  onApply(value: string | null): void;
  onClose(): void;
  tileLook?: (key: string) => CSSProperties | undefined;
  preview(shown: string | null): ReactNode;
  /** Drawn above the own tiles. */
  lead?: ReactNode;
  className?: string;
}

export function PickerDialog(props: PickerDialogProps) {
  const { chosen, onChoose, empty } = props;
  const [shown, setShown] = useState<string | null | undefined>(undefined);
  const wishes = useWishList();
  const locked = chosen !== null && chosen !== empty.value && !props.isOpen(chosen);
  const tile = (key: string | null, label: string, shopTile = false) => (
    <li key={key ?? 'пусто'}>
      <button
        type="button"
        className="look-tile"
        aria-pressed={chosen === key}
        onClick={() => onChoose(key)}
        onMouseEnter={() => setShown(key)}
        onFocus={() => setShown(key)}
        style={key ? props.tileLook?.(key) : undefined}
      >
        {shopTile ? <Lock size={12} aria-hidden /> : null}
        <span>{label}</span>
      </button>
      {shopTile && key ? <WishButton wished={wishes.has(key)} onToggle={() => wishes.toggle(key)} /> : null}
    </li>
  );
  const footer = (
    <PickerFooter
      locked={locked}
      lockedNote={props.lockedNote}
      unchanged={chosen === props.начало}
      onTryOn={props.onPreview && chosen !== null ? () => props.onPreview?.(chosen) : undefined}
      onApply={() => props.onApply(chosen)}
      onClose={props.onClose}
    />
  );
  const away = () => setShown(undefined);
  return (
    <Modal title={props.title} onClose={props.onClose} footer={footer} className={`look-picker ${props.className ?? ''}`}>
      <div className="look-preview" onMouseLeave={away}>{props.preview(shown === undefined ? chosen : shown)}</div>
      {props.lead}
      <h4>{props.ownTitle}</h4>
      <ul className="look-tiles" onMouseLeave={away}>
        {tile(empty.value, empty.label)}
        {props.own.map((entry) => tile(entry.ключ, entry.имя))}
        <li><span className="look-tile off" aria-disabled="true" title="Магазин — в разработке">Магазин</span></li>
      </ul>
      {props.shop.length > 0 ? (
        <>
          <h4>{props.shopTitle}</h4>
          <ul className="look-tiles" onMouseLeave={away}>{props.shop.map((entry) => tile(entry.ключ, entry.имя, true))}</ul>
        </>
      ) : null}
      <p className="look-foot-note">{FOOT_NOTE}</p>
    </Modal>
  );
}
