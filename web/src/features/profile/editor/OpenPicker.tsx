// The picker a styles tile opened, wired to the draft field it edits: apply writes the draft,
// trying a locked item on writes only the try-on layer.
import { CardDecorPicker, type CardKind } from '../shelf/CardDecorPicker';
import { LookPicker, type Face } from '../shelf/LookPicker';
import { NickStyleEditor } from '../shelf/NickStyleEditor';
import type { AccountFields } from './accountDraft';

export type PickerKind = 'frame' | 'nameplate' | CardKind | 'nickStyle';
type PickedField = 'рамка' | 'подложка' | 'стильНика' | CardKind;
export const PICKED_FIELD: Readonly<Record<PickerKind, PickedField>> = { frame: 'рамка', nameplate: 'подложка', nickStyle: 'стильНика', фон: 'фон', эффект: 'эффект', рамкаКарточки: 'рамкаКарточки' };

interface Props {
  kind: PickerKind;
  value: (field: PickedField) => AccountFields[PickedField];
  saved: AccountFields;
  face: Face;
  level: string;
  onApply(field: PickedField, value: string | null): void;
  onPreview(field: PickedField, value: string): void;
  onClose(): void;
}

export function OpenPicker({ kind, value, saved, face, level, onApply, onPreview, onClose }: Props) {
  const field = PICKED_FIELD[kind];
  const apply = (next: string | null) => onApply(field, next);
  const preview = (next: string) => onPreview(field, next);
  if (kind === 'frame' || kind === 'nameplate') {
    return <LookPicker вид={kind} начало={value(field)} worn={saved[field]} face={face} level={level} onApply={apply} onPreview={preview} onClose={onClose} />;
  }
  if (kind === 'nickStyle') return <NickStyleEditor начало={value('стильНика')} face={face} level={level} onApply={apply} onPreview={preview} onClose={onClose} />;
  return (
    <CardDecorPicker
      вид={kind}
      начало={value(kind) ?? ''}
      worn={saved[kind]}
      face={face}
      background={value('фон') ?? ''}
      cardFrame={value('рамкаКарточки') ?? ''}
      level={level}
      onApply={apply}
      onPreview={preview}
      onClose={onClose}
    />
  );
}
