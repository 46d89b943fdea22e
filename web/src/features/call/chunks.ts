// The lazy parts the call views show, by the names the application's chunk table registers.
import { chunkPart } from '../../kit/chunks';
import type { Rect } from '../../kit/placement';
import type { SettingsModalProps } from '../settings/SettingsModal';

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

export const SettingsModal = chunkPart<SettingsModalProps>('настройки', 'default');
