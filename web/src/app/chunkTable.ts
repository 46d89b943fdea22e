// The application's named chunks. Names are the keys of preloading and of `data-предзагрузка`; a
// feature shows a chunk registered here with `chunkPart` under the same name.
import { registerChunk, кусок, куски } from '../kit/chunks';
import { provideVoiceRoomLoader } from '../store/voice';

export const ChatView = кусок('лента-сообщений', () => import('../features/chat/ChatView'), { первыйЭкран: true });
export const ChannelList = кусок('список-каналов', () => import('../features/channels/ChannelList'));
export const HomeList = кусок('список-личных', () => import('../features/home/HomeList'));
export const HomeView = кусок('друзья', () => import('../features/home/HomeView'));
export const SettingsModal = кусок('настройки', () => import('../features/settings/SettingsModal'));
export const { ThreadPanel, ThreadDialogs, CreateThreadPanel } = куски('ветки', () => import('../features/chat/lazy/Threads'), ['ThreadPanel', 'ThreadDialogs', 'CreateThreadPanel']);
export const { TextMenuHost } = куски('меню-текста', () => import('../features/menus/TextMenu'), ['TextMenuHost']);
registerChunk('поиск', () => import('../features/chat/lazy/SearchPanel'));
// The voice engine loads with the first call; the voice store asks for it through its seam.
provideVoiceRoomLoader(() => import('../features/voiceEngine'));

// Screens still to be written load a stand-in under their export names; each line gets its own
// loader once its screen exists.
type Stand = Record<string, typeof import('../kit/NotBuilt').NotBuilt>;
const notBuilt =
  (...names: string[]) =>
  (): Promise<Stand> =>
    import('../kit/NotBuilt').then((module) => Object.fromEntries(names.map((name) => [name, module.NotBuilt])));

export const { MediaPlayer, MediaStage, MediaPanel } = куски('плеер', notBuilt('MediaPlayer', 'MediaStage', 'MediaPanel'), ['MediaPlayer', 'MediaStage', 'MediaPanel']);
registerChunk('папка-сервера', () => import('../features/frame/rail/GuildFolderEditor'));
export const { EmojiPicker } = куски('эмодзи', () => import('../features/chat/lazy/EmojiPicker'), ['EmojiPicker']);
export const { StickerPicker } = куски('стикеры', () => import('../features/chat/lazy/StickerPicker'), ['StickerPicker']);
export const { GifPicker } = куски('gif', () => import('../features/chat/lazy/GifPicker'), ['GifPicker']);
export const { AvatarCropper } = куски('обрезка', () => import('../features/chat/lazy/AvatarCropper'), ['AvatarCropper']);
export const { GuildMembersTable } = куски('участники-таблица', () => import('../features/guildSettings/members/GuildMembersTable'), ['GuildMembersTable']);
export const { BoostsPanel } = куски('бусты', notBuilt('BoostsPanel'), ['BoostsPanel']);
export const { BoostsPage } = куски('бусты-страница', notBuilt('BoostsPage'), ['BoostsPage']);
export const { SubscriptionPage } = куски('подписка-страница', notBuilt('SubscriptionPage'), ['SubscriptionPage']);
export const { RolesEditor } = куски('роли', () => import('../features/guildSettings/roles/RolesEditor'), ['RolesEditor']);
export const { EmojiSettings } = куски('эмодзи-сервера', notBuilt('EmojiSettings'), ['EmojiSettings']);
export const { StickerSettings } = куски('стикеры-сервера', notBuilt('StickerSettings'), ['StickerSettings']);
export const { BanList } = куски('баны', () => import('../features/guildSettings/bans/BanList'), ['BanList']);
export const { GuildAuditLog } = куски('журнал', () => import('../features/guildSettings/audit/GuildAuditLog'), ['GuildAuditLog']);
export const { InviteSettings } = куски('приглашения', () => import('../features/guildSettings/invites/InviteSettings'), ['InviteSettings']);
export const { JoinApplication } = куски('заявка-на-вход', () => import('../features/joinApplication/JoinApplication'), ['JoinApplication']);
export const { JoinRequestsPanel } = куски('заявки', () => import('../features/guildSettings/requests/JoinRequestsPanel'), ['JoinRequestsPanel']);
export const { GuildAccessPage } = куски('доступ-сервера', () => import('../features/guildSettings/access/GuildAccessPage'), ['GuildAccessPage']);
export const { AutomodSettings } = куски('автомодерация', () => import('../features/guildSettings/automod/AutomodSettings'), ['AutomodSettings']);
export const { GuildIntegrations } = куски('интеграции', notBuilt('GuildIntegrations'), ['GuildIntegrations']);
export const { SoundboardSettings } = куски('звуки-сервера', notBuilt('SoundboardSettings'), ['SoundboardSettings']);
registerChunk('пересылка', () => import('../features/chat/lazy/ForwardModal'));
registerChunk('реакции', () => import('../features/chat/lazy/ReactionsModal'));
export const { ProfileEditorDialog, ProfileEditorPlaceholder } = куски('рамка-редактора-профиля', notBuilt('ProfileEditorDialog', 'ProfileEditorPlaceholder'), ['ProfileEditorDialog', 'ProfileEditorPlaceholder']);
export const { ProfileEditor } = куски('редактор-профиля', notBuilt('ProfileEditor'), ['ProfileEditor']);
registerChunk('карточка', () => import('../features/profile/card/ProfileCard'));
export const { GuildProfileDialog } = куски('профиль-сервера', notBuilt('GuildProfileDialog'), ['GuildProfileDialog']);
export const { GuildTagChooser } = куски('выбор-тега', notBuilt('GuildTagChooser'), ['GuildTagChooser']);
registerChunk('права-категории', () => import('../features/guildSettings/channelDialogs/CategoryPermsModal'));
export const { ScreenShareStage } = куски('показ-экрана', () => import('../features/call/screen/ScreenShareStage'), ['ScreenShareStage']);
export const { CallQualityModal } = куски('качество-звонка', () => import('../features/call/CallQualityModal'), ['CallQualityModal']);
registerChunk('приглашение', () => import('../features/guildInvite/InviteModal'));
export const { MiniProfile } = куски('мини-профиль', notBuilt('MiniProfile'), ['MiniProfile']);
registerChunk('настройки-канала', () => import('../features/guildSettings/channelDialogs/ChannelSettingsModal'));
export const { GuildSettingsModal } = куски('настройки-сервера', () => import('../features/guildSettings/GuildSettingsModal'), ['GuildSettingsModal']);
export const { AdminView } = куски('админка', notBuilt('AdminView'), ['AdminView']);
export const { SupportView } = куски('поддержка', notBuilt('SupportView'), ['SupportView']);
export const { GuildNotifySettings } = куски('уведомления-сервера', () => import('../features/guildSettings/member/GuildNotifySettings'), ['GuildNotifySettings']);
export const { GuildPrivacy } = куски('приватность-сервера', () => import('../features/guildSettings/member/GuildPrivacy'), ['GuildPrivacy']);
export const { RoleMembersModal } = куски('участники-роли', () => import('../features/guildSettings/roles/RoleMembersModal'), ['RoleMembersModal']);
registerChunk('события', () => import('../features/guildEvents/GuildEventsModal'));
registerChunk('жалоба', () => import('../features/chat/lazy/ReportMessageModal'));
registerChunk('жалоба-сообщение', () => import('../features/chat/lazy/ReportMessageModal'));
export const { BotCommandsPanel } = куски('команды-ботов', notBuilt('BotCommandsPanel'), ['BotCommandsPanel']);
export const { NewDmModal } = куски('новое-сообщение', () => import('../features/chat/newDm/NewDmModal'), ['NewDmModal']);
export const { GroupSettingsModal } = куски('настройки-группы', () => import('../features/groups/GroupSettingsModal'), ['GroupSettingsModal']);
export const { GroupInviteModal } = куски('приглашение-в-группу', () => import('../features/groups/GroupInviteModal'), ['GroupInviteModal']);
export const { Lightbox } = куски('картинка', notBuilt('Lightbox'), ['Lightbox']);
export const { CallStage } = куски('сцена-звонка', () => import('../features/call/CallStage'), ['CallStage']);
export const { ScreenSourcePicker } = куски('выбор-экрана', () => import('../features/call/screen/ScreenSourcePicker'), ['ScreenSourcePicker']);
registerChunk('приглашение-в-голосовой', () => import('../features/call/invitePicker/VoiceInvitePicker'));
registerChunk('статус', () => import('../features/profile/status/CustomStatusModal'));
registerChunk('закреплённые', () => import('../features/chat/lazy/PinsPopover'));
registerChunk('быстрый-переход', () => import('../features/frame/switcher/QuickSwitcher'));
registerChunk('сочетания', () => import('../window/shortcuts/ShortcutList'));
export const { VoiceLobby } = куски('прихожая-голоса', () => import('../features/call/lobby/VoiceLobby'), ['VoiceLobby']);
export const { DesktopCallOverlay } = куски('звонок-окно', () => import('../features/call/overlay/DesktopCallOverlay'), ['DesktopCallOverlay']);
export const { MobileCallDock } = куски('звонок-телефон', () => import('../features/call/mobile/MobileCallDock'), ['MobileCallDock']);
export const { CreateGuildModal } = куски('создание-сервера', notBuilt('CreateGuildModal'), ['CreateGuildModal']);
export const { QuickAudioMenu } = куски('звук-быстро', () => import('../features/frame/audioMenu/QuickAudioMenu'), ['QuickAudioMenu']);
registerChunk('vorla-dock', () => import('../features/vorlaPlayer/VorlaDock'));
registerChunk('vorla-card', () => import('../features/chat/cards/VorlaCard'));
registerChunk('shared-profile-message', () => import('../features/chat/cards/SharedProfileMessageCard'));
registerChunk('управление-приложением', () => import('../features/chat/bots/BotControls'));
