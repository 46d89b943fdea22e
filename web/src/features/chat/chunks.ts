// The chat's lazy parts, shown by the names the application's chunk table registers.
import type { ComponentProps } from 'react';
import { chunkPart } from '../../kit/chunks';
import type { BotControls as BotControlsView } from './bots/BotControls';
import type { SharedProfileMessageCard as SharedProfileMessageCardView } from './cards/SharedProfileMessageCard';
import type { VorlaCard as VorlaCardView } from './cards/VorlaCard';
import type { ForwardModal as ForwardModalView } from './lazy/ForwardModal';
import type { PinsPopover as PinsPopoverView } from './lazy/PinsPopover';
import type { ReactionsModal as ReactionsModalView } from './lazy/ReactionsModal';
import type { ReportMessageModal as ReportMessageModalView, ReportModal as ReportModalView } from './lazy/ReportMessageModal';
import type { SearchResults as SearchResultsView, SearchSheet as SearchSheetView } from './lazy/SearchPanel';

export const SearchResults = chunkPart<ComponentProps<typeof SearchResultsView>>('поиск', 'SearchResults');
export const SearchSheet = chunkPart<ComponentProps<typeof SearchSheetView>>('поиск', 'SearchSheet');
export const ForwardModal = chunkPart<ComponentProps<typeof ForwardModalView>>('пересылка', 'ForwardModal');
export const ReactionsModal = chunkPart<ComponentProps<typeof ReactionsModalView>>('реакции', 'ReactionsModal');
export const ReportModal = chunkPart<ComponentProps<typeof ReportModalView>>('жалоба', 'ReportModal');
export const ReportMessageModal = chunkPart<ComponentProps<typeof ReportMessageModalView>>('жалоба-сообщение', 'ReportMessageModal');
export const PinsPopover = chunkPart<ComponentProps<typeof PinsPopoverView>>('закреплённые', 'PinsPopover');
export const VorlaCard = chunkPart<ComponentProps<typeof VorlaCardView>>('vorla-card', 'VorlaCard');
export const SharedProfileMessageCard = chunkPart<ComponentProps<typeof SharedProfileMessageCardView>>('shared-profile-message', 'SharedProfileMessageCard');
export const BotControls = chunkPart<ComponentProps<typeof BotControlsView>>('управление-приложением', 'BotControls');
export const CallStage = chunkPart<{ channelId: string; channelName: string; kind?: 'dm' | 'channel' }>('сцена-звонка', 'CallStage');
