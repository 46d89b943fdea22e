// The application's named chunks. Names are the keys of preloading and of `data-предзагрузка`; a
// feature shows a chunk registered here with `chunkPart` under the same name.
import { registerChunk, кусок, lazyChunks } from '../kit/chunks';
import { provideVoiceRoomLoader } from '../store/voice';

export const ChatView = кусок('лента-сообщений', () => import('../features/chat/ChatView'), { первыйЭкран: true });
export const ChannelList = кусок('список-каналов', () => import('../features/channels/ChannelList'));
export const HomeList = кусок('список-личных', () => import('../features/home/HomeList'));
export const HomeView = кусок('друзья', () => import('../features/home/HomeView'));
export const SettingsModal = кусок('настройки', () => import('../features/settings/SettingsModal'));
export const { ThreadPanel, ThreadDialogs, CreateThreadPanel } = lazyChunks('ветки', () => import('../features/chat/lazy/Threads'), ['ThreadPanel', 'ThreadDialogs', 'CreateThreadPanel']);
export const { TextMenuHost } = lazyChunks('меню-текста', () => import('../features/menus/TextMenu'), ['TextMenuHost']);
registerChunk('поиск', () => import('../features/chat/lazy/SearchPanel'));
export const { AdminView } = lazyChunks('админка', () => import('../features/admin'), ['AdminView']);
export const { SupportView } = lazyChunks('поддержка', () => import('../features/support'), ['SupportView']);
// The voice engine loads with the first call; the voice store asks for it through its seam.
provideVoiceRoomLoader(() => import('../features/voiceEngine'));

// Screens still to be written load a stand-in under their export names; each line gets its own
// loader once its screen exists.
type Stand = Record<string, typeof import('../kit/NotBuilt').NotBuilt>;
const notBuilt =
  (...names: string[]) =>
  (): Promise<Stand> =>
    import('../kit/NotBuilt').then((module) => Object.fromEntries(names.map((name) => [name, module.NotBuilt])));

export const { MediaPlayer, MediaStage, MediaPanel } = lazyChunks('плеер', notBuilt('MediaPlayer', 'MediaStage', 'MediaPanel'), ['MediaPlayer', 'MediaStage', 'MediaPanel']);
registerChunk('папка-сервера', () => import('../features/frame/rail/GuildFolderEditor'));
export const { EmojiPicker } = lazyChunks('эмодзи', () => import('../features/chat/lazy/EmojiPicker'), ['EmojiPicker']);
export const { StickerPicker } = lazyChunks('стикеры', () => import('../features/chat/lazy/StickerPicker'), ['StickerPicker']);
export const { GifPicker } = lazyChunks('gif', () => import('../features/chat/lazy/GifPicker'), ['GifPicker']);
export const { AvatarCropper } = lazyChunks('обрезка', () => import('../features/chat/lazy/AvatarCropper'), ['AvatarCropper']);
export const { GuildMembersTable } = lazyChunks('участники-таблица', () => import('../features/guildSettings/members/GuildMembersTable'), ['GuildMembersTable']);
export const { BoostsPanel } = lazyChunks('бусты', notBuilt('BoostsPanel'), ['BoostsPanel']);
export const { BoostsPage } = lazyChunks('бусты-страница', notBuilt('BoostsPage'), ['BoostsPage']);
export const { SubscriptionPage } = lazyChunks('подписка-страница', notBuilt('SubscriptionPage'), ['SubscriptionPage']);
export const { RolesEditor } = lazyChunks('роли', () => import('../features/guildSettings/roles/RolesEditor'), ['RolesEditor']);
export const { EmojiSettings } = lazyChunks('эмодзи-сервера', () => import('../features/guildSettings/expressions/EmojiSettings'), ['EmojiSettings']);
export const { StickerSettings } = lazyChunks('стикеры-сервера', () => import('../features/guildSettings/expressions/StickerSettings'), ['StickerSettings']);
export const { BanList } = lazyChunks('баны', () => import('../features/guildSettings/bans/BanList'), ['BanList']);
export const { GuildAuditLog } = lazyChunks('журнал', () => import('../features/guildSettings/audit/GuildAuditLog'), ['GuildAuditLog']);
export const { InviteSettings } = lazyChunks('приглашения', () => import('../features/guildSettings/invites/InviteSettings'), ['InviteSettings']);
export const { JoinApplication } = lazyChunks('заявка-на-вход', () => import('../features/joinApplication/JoinApplication'), ['JoinApplication']);
export const { JoinRequestsPanel } = lazyChunks('заявки', () => import('../features/guildSettings/requests/JoinRequestsPanel'), ['JoinRequestsPanel']);
export const { GuildAccessPage } = lazyChunks('доступ-сервера', () => import('../features/guildSettings/access/GuildAccessPage'), ['GuildAccessPage']);
registerChunk('тег-сервера', () => import('../features/guildSettings/identity/GuildTagPage'));
registerChunk('профиль-сервера-страница', () => import('../features/guildSettings/identity/GuildProfilePage'));
export const { AutomodSettings } = lazyChunks('автомодерация', () => import('../features/guildSettings/automod/AutomodSettings'), ['AutomodSettings']);
export const { GuildIntegrationsPage } = lazyChunks('интеграции', () => import('../features/bots/integrations/IntegrationsPage'), ['GuildIntegrationsPage']);
registerChunk('согласие-бота', () => import('../features/bots/consent/BotAuthorizeModal'));
export const { GuildWebhooksPage } = lazyChunks('вебхуки', () => import('../features/bots/integrations/WebhooksPage'), ['GuildWebhooksPage']);
export const { SoundboardSettings } = lazyChunks('звуки-сервера', () => import('../features/guildSettings/expressions/SoundboardSettings'), ['SoundboardSettings']);
registerChunk('пересылка', () => import('../features/chat/lazy/ForwardModal'));
registerChunk('реакции', () => import('../features/chat/lazy/ReactionsModal'));
export const { ProfileEditorDialog, ProfileEditorPlaceholder } = lazyChunks('рамка-редактора-профиля', () => import('../features/profile/editor/ProfileEditorDialog'), ['ProfileEditorDialog', 'ProfileEditorPlaceholder']);
export const { ProfileEditor } = lazyChunks('редактор-профиля', () => import('../features/profile/editor/AccountEditor'), ['ProfileEditor']);
registerChunk('карточка', () => import('../features/profile/card/ProfileCard'));
export const { GuildProfileDialog } = lazyChunks('профиль-сервера', () => import('../features/guildCard'), ['GuildProfileDialog']);
export const { GuildTagChooser } = lazyChunks('выбор-тега', () => import('../features/guildCard'), ['GuildTagChooser']);
registerChunk('права-категории', () => import('../features/guildSettings/channelDialogs/CategoryPermsModal'));
export const { ScreenShareStage } = lazyChunks('показ-экрана', () => import('../features/call/screen/ScreenShareStage'), ['ScreenShareStage']);
export const { CallQualityModal } = lazyChunks('качество-звонка', () => import('../features/call/CallQualityModal'), ['CallQualityModal']);
registerChunk('приглашение', () => import('../features/guildInvite/InviteModal'));
export const { MiniProfile } = lazyChunks('мини-профиль', () => import('../features/profile/mini/MiniProfile'), ['MiniProfile']);
registerChunk('настройки-канала', () => import('../features/guildSettings/channelDialogs/ChannelSettingsModal'));
export const { GuildSettingsModal } = lazyChunks('настройки-сервера', () => import('../features/guildSettings/GuildSettingsModal'), ['GuildSettingsModal']);
export const { GuildNotifySettings } = lazyChunks('уведомления-сервера', () => import('../features/guildSettings/member/GuildNotifySettings'), ['GuildNotifySettings']);
export const { GuildPrivacy } = lazyChunks('приватность-сервера', () => import('../features/guildSettings/member/GuildPrivacy'), ['GuildPrivacy']);
export const { RoleMembersModal } = lazyChunks('участники-роли', () => import('../features/guildSettings/roles/RoleMembersModal'), ['RoleMembersModal']);
registerChunk('события', () => import('../features/guildEvents/GuildEventsModal'));
registerChunk('жалоба', () => import('../features/chat/lazy/ReportMessageModal'));
registerChunk('жалоба-сообщение', () => import('../features/chat/lazy/ReportMessageModal'));
export const { BotCommandsPanel } = lazyChunks('команды-ботов', notBuilt('BotCommandsPanel'), ['BotCommandsPanel']);
export const { NewDmModal } = lazyChunks('новое-сообщение', () => import('../features/chat/newDm/NewDmModal'), ['NewDmModal']);
export const { GroupSettingsModal } = lazyChunks('настройки-группы', () => import('../features/groups/GroupSettingsModal'), ['GroupSettingsModal']);
export const { GroupInviteModal } = lazyChunks('приглашение-в-группу', () => import('../features/groups/GroupInviteModal'), ['GroupInviteModal']);
export const { Lightbox } = lazyChunks('картинка', notBuilt('Lightbox'), ['Lightbox']);
export const { CallStage } = lazyChunks('сцена-звонка', () => import('../features/call/CallStage'), ['CallStage']);
export const { CameraConfirmDialog } = lazyChunks('камера-перед-показом', () => import('../features/call/camera/CameraConfirmDialog'), ['CameraConfirmDialog']);
export const { ScreenSourcePicker } = lazyChunks('выбор-экрана', () => import('../features/call/screen/ScreenSourcePicker'), ['ScreenSourcePicker']);
registerChunk('приглашение-в-голосовой', () => import('../features/call/invitePicker/VoiceInvitePicker'));
registerChunk('статус', () => import('../features/profile/status/CustomStatusModal'));
registerChunk('закреплённые', () => import('../features/chat/lazy/PinsPopover'));
registerChunk('быстрый-переход', () => import('../features/frame/switcher/QuickSwitcher'));
registerChunk('сочетания', () => import('../window/shortcuts/ShortcutList'));
export const { VoiceLobby } = lazyChunks('прихожая-голоса', () => import('../features/call/lobby/VoiceLobby'), ['VoiceLobby']);
export const { DesktopCallOverlay } = lazyChunks('звонок-окно', () => import('../features/call/overlay/DesktopCallOverlay'), ['DesktopCallOverlay']);
export const { MobileCallDock } = lazyChunks('звонок-телефон', () => import('../features/call/mobile/MobileCallDock'), ['MobileCallDock']);
registerChunk('создание-сервера', () => import('../features/createGuild'));
export const { ServerDiscovery, GuildWelcome } = lazyChunks('каталог', () => import('../features/discovery'), ['ServerDiscovery', 'GuildWelcome']);
export const { QuickAudioMenu } = lazyChunks('звук-быстро', () => import('../features/frame/audioMenu/QuickAudioMenu'), ['QuickAudioMenu']);
registerChunk('vorla-dock', () => import('../features/vorlaPlayer/VorlaDock'));
registerChunk('vorla-card', () => import('../features/chat/cards/VorlaCard'));
registerChunk('shared-profile-message', () => import('../features/chat/cards/SharedProfileMessageCard'));
registerChunk('управление-приложением', () => import('../features/chat/bots/BotControls'));
