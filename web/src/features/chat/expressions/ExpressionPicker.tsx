// The composer's expression picker: the GIF, sticker or emoji tab, each its own lazily loaded
// module, docked to the button that opened it; the tab row switches between them.
import { lazy, Suspense, type ComponentType } from 'react';
import { createPortal } from 'react-dom';
import { loadChunk, preloadChunk } from '../../../kit/chunks';
import { PanelGuard } from '../../../kit/PanelGuard';
import type { Expression } from '../../../kit/ExpressionTabs';
import type { GuildSticker } from '../../../shared/wire/bots';
import type { EmojiPickerProps } from '../emoji/EmojiPicker';
import type { PickerCustomEmoji } from '../emoji/pickerSections';
import type { StickerPickerProps } from '../stickers/StickerPicker';
import type { GifChoice, GifPickerProps } from '../gifs/GifPicker';
import { useDockedPlace } from './useDockedPlace';
import './expressions.css';

const CHUNK: Record<Expression, string> = { gif: 'gif', стикеры: 'стикеры', эмодзи: 'эмодзи' };
// The name a failed picker is reported under.
const GUARD: Record<Expression, string> = { gif: 'Выбор GIF', стикеры: 'Выбор стикера', эмодзи: 'Выбор эмодзи' };
const WAIT: Record<Expression, string> = { gif: 'Открываем GIF…', стикеры: 'Открываем стикеры…', эмодзи: 'Открываем эмодзи…' };

const EmojiPicker = lazy(async () => ({ default: (await loadChunk('эмодзи')).EmojiPicker as ComponentType<EmojiPickerProps> }));
const GifPicker = lazy(async () => ({ default: (await loadChunk('gif')).GifPicker as ComponentType<GifPickerProps> }));
const StickerPicker = lazy(async () => ({ default: (await loadChunk('стикеры')).StickerPicker as ComponentType<StickerPickerProps> }));

export const preloadExpression = (kind: Expression) => preloadChunk(CHUNK[kind]);

export interface ExpressionPickerProps {
  kind: Expression;
  anchor: HTMLElement | null;
  guildId: string | null;
  guildName: string | null;
  custom: PickerCustomEmoji[];
  externalStickers: boolean;
  onEmoji(code: string): void;
  onSticker(sticker: GuildSticker): void;
  onGif(choice: GifChoice): void;
  onUpload(): void;
  onSwitch(next: Expression): void;
  onClose(): void;
}

function Waiting({ kind, anchor }: { kind: Expression; anchor: HTMLElement | null }) {
  const place = useDockedPlace(anchor);
  return createPortal(
    <div className="expression-picker expression-picker-waiting" style={place} role="status">
      <span className="sr-only">{WAIT[kind]}</span>
    </div>,
    document.body,
  );
}

export function ExpressionPicker(props: ExpressionPickerProps) {
  const { kind, anchor, onClose, onSwitch } = props;
  return (
    <PanelGuard название={GUARD[kind]} тесно приЗакрытии={onClose}>
      <Suspense fallback={<Waiting kind={kind} anchor={anchor} />}>
        {kind === 'эмодзи' ? (
          <EmojiPicker
            dock={{ anchor, align: 'right' }}
            at={{ x: 0, y: 0 }}
            guildName={props.guildName}
            guildId={props.guildId}
            custom={props.custom}
            otherServers
            onPick={props.onEmoji}
            onClose={onClose}
            onSwitch={onSwitch}
          />
        ) : kind === 'стикеры' ? (
          <StickerPicker guildId={props.guildId} чужиеВКанале={props.externalStickers} anchor={anchor} onPick={props.onSticker} onClose={onClose} onSwitch={onSwitch} />
        ) : (
          <GifPicker anchor={anchor} onPick={props.onGif} onUpload={props.onUpload} onClose={onClose} onSwitch={onSwitch} />
        )}
      </Suspense>
    </PanelGuard>
  );
}
