// The frame's lazy parts, shown by the names the application's chunk table registers.
import type { ComponentProps } from 'react';
import { chunkPart } from '../../kit/chunks';
import type { VoiceInviteAt } from '../../window/guildWindows';
import type { QuickAudioMenu as QuickAudioMenuView } from './audioMenu/QuickAudioMenu';
import type { GuildFolderEditor as GuildFolderEditorView } from './rail/GuildFolderEditor';
import type { QuickSwitcher as QuickSwitcherView } from './switcher/QuickSwitcher';
import type { ChannelSettingsModalProps } from '../guildSettings';
import type { GuildEventsModalProps } from '../guildEvents';
import type { MiniProfileProps } from '../profile';

/** A part whose props this file leaves to its screen. */
type Stand = Record<string, unknown>;

export const CreateGuildModal = chunkPart<{ onClose: () => void }>('создание-сервера', 'CreateGuildModal');
export const GuildFolderEditor = chunkPart<ComponentProps<typeof GuildFolderEditorView>>('папка-сервера', 'GuildFolderEditor');
export const QuickSwitcher = chunkPart<ComponentProps<typeof QuickSwitcherView>>('быстрый-переход', 'QuickSwitcher');
export const QuickAudioMenu = chunkPart<ComponentProps<typeof QuickAudioMenuView>>('звук-быстро', 'QuickAudioMenu');
export const CategoryPermsModal = chunkPart<Stand>('права-категории', 'CategoryPermsModal');
export const InviteModal = chunkPart<Stand>('приглашение', 'InviteModal');
export const ChannelSettingsModal = chunkPart<ChannelSettingsModalProps>('настройки-канала', 'ChannelSettingsModal');
export const ProfileCard = chunkPart<object>('карточка', 'ProfileCard');
export const ProfilePanel = chunkPart<{ person: { steamId64: string; name: string; avatar: string | null } }>('карточка', 'ProfilePanel');
export const MiniProfile = chunkPart<MiniProfileProps>('мини-профиль', 'MiniProfile');
export const CustomStatusModalHost = chunkPart<object>('статус', 'CustomStatusModalHost');
export const GuildEventsModal = chunkPart<GuildEventsModalProps>('события', 'GuildEventsModal');
export const VoiceInvitePicker = chunkPart<VoiceInviteAt & { onClose(): void; onInviteToServer?: () => void }>('приглашение-в-голосовой', 'VoiceInvitePicker');
export const GuildNotifySettings = chunkPart<Stand>('уведомления-сервера', 'GuildNotifySettings');
export const GuildPrivacy = chunkPart<Stand>('приватность-сервера', 'GuildPrivacy');
