// The lazy parts the call views show, by the names the application's chunk table registers.
import { chunkPart } from '../../kit/chunks';
import type { Rect } from '../../kit/placement';
import type { SessionUser } from '../../services/session/meRecord';

export interface QuickAudioMenuProps {
  kind: 'input' | 'output';
  anchor: Rect;
  trigger: HTMLElement | null;
  onClose(): void;
  onOpenSettings(): void;
}

export const QuickAudioMenu = chunkPart<QuickAudioMenuProps>('звук-быстро', 'QuickAudioMenu');

export interface CallQualityModalProps {
  onClose(): void;
  anchor: Rect;
}

export const CallQualityModal = chunkPart<CallQualityModalProps>('качество-звонка', 'CallQualityModal');

/** The user settings window, opened on one section. */
export const SettingsModal = chunkPart<{ user: SessionUser; section: string; onClose(): void }>('настройки', 'default');
