// The picker a styles tile opened, fed with the values of the editor that opened it: the field's
// value now, the one worn, and the card's background and frame under a card decoration.
import { CardDecorPicker, type CardKind } from '../shelf/CardDecorPicker';
import { LookPicker, type Face } from '../shelf/LookPicker';
import { NickStyleEditor } from '../shelf/NickStyleEditor';

export type PickerKind = 'frame' | 'nameplate' | CardKind | 'nickStyle';

interface Props {
  kind: PickerKind;
  /** The field's value now; a card decoration's none is the empty string. */
  start: string | null;
  /** What is worn now: offered even when withdrawn. */
  worn: string | null;
  background: string;
  cardFrame: string;
  face: Face;
  level: string;
  onApply(value: string | null): void;
  /** Missing where the editor tries nothing on. */
  onPreview?: (value: string) => void;
  onClose(): void;
}

export function OpenPicker({ kind, start, worn, background, cardFrame, face, level, onApply, onPreview, onClose }: Props) {
  if (kind === 'frame' || kind === 'nameplate') {
    return <LookPicker вид={kind} начало={start} worn={worn} face={face} level={level} onApply={onApply} onPreview={onPreview} onClose={onClose} />;
  }
  if (kind === 'nickStyle') return <NickStyleEditor начало={start} face={face} level={level} onApply={onApply} onPreview={onPreview} onClose={onClose} />;
  return (
    <CardDecorPicker
      вид={kind}
      начало={start ?? ''}
      worn={worn ?? ''}
      face={face}
      background={background}
      cardFrame={cardFrame}
      level={level}
      onApply={onApply}
      onPreview={onPreview}
      onClose={onClose}
    />
  );
}
