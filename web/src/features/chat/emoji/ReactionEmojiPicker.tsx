// The emoji picker as a message's "Добавить реакцию" opens it: the open server's custom emoji
// included, a placeholder at its place while the module loads.
import { lazy, Suspense, type ComponentType } from 'react';
import { loadChunk } from '../../../kit/chunks';
import { PanelGuard } from '../../../kit/PanelGuard';
import * as store from '../../../store';
import { PickerPlaceholder } from './PickerPlaceholder';
import type { EmojiPickerProps } from './EmojiPicker';
import type { PickerCustomEmoji } from './pickerSections';

// Loaded through the frame's named chunk, so that a preload by name serves this open too.
const EmojiPicker = lazy(async () => ({ default: (await loadChunk('эмодзи')).EmojiPicker as ComponentType<EmojiPickerProps> }));

const NONE: PickerCustomEmoji[] = [];

interface Props {
  at: { x: number; y: number };
  guildId: string | null;
  /** Offer the user's other servers' emoji too. */
  otherServers?: boolean;
  onPick: (code: string) => void;
  onClose: () => void;
}

export function ReactionEmojiPicker({ at, guildId, otherServers = false, onPick, onClose }: Props) {
  const custom = store.useApp((state) => (guildId ? (state.emoji[guildId] as PickerCustomEmoji[] | undefined) : undefined)) ?? NONE;
  const guildName = store.useApp((state) => (guildId && state.guild?.id === guildId ? state.guild.name : null));
  return (
    <PanelGuard название="Выбор реакции" тесно приЗакрытии={onClose}>
      <Suspense fallback={<PickerPlaceholder at={at} />}>
        <EmojiPicker at={at} guildName={guildName} guildId={guildId} custom={custom} otherServers={otherServers} onPick={onPick} onClose={onClose} />
      </Suspense>
    </PanelGuard>
  );
}
