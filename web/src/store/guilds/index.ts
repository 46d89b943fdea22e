// What the other domains and the screens use of this domain.
export { resetGuilds } from './reset';
export { installGuildFrames } from './frames';
// Loading the domain follows people's changes in its members.
import './memberChanges';
import './topicHiding';
export { принятьВозраст, уйтиОтВозрастного } from './ageGateChoices';
export { узнатьКанал } from './channelCards';
export { banMember, createChannel, loadGuilds, moveChannel, moveChannelSoon, pinMessage, removeChannel, selectGuild, setMemberRole, firstReadable, isReadableChannel, createCategory, renameChannel, leaveGuild, markGuildRead } from './guildActions';
export { useGuildEvents, послеОбрываСобытий, открытьСобытия, закрытьСобытия, сводкаСобытийКарточки, type GuildEvent } from './guildEvents';
export { загрузить as loadEvents, создатьСобытие, правитьСобытие, сменитьСостояние, отметитьИнтерес, интересующиеся, ссылкаНаСобытие, календарь, googleCalendarLink, type EventWindow, type InterestedUser } from './guildEvents';
export { guildEventDraftSchema, праваНаСобытиеПоМаске, type GuildEventDraft } from './eventDraft';
export { GUILD_EVENT_LIMITS } from './eventLimits';
export { isKnownTimeZone, вариантыПовтора, ключПовтора, местноеВМгновение, местныеЧасти, повторСовпадаетСНачалом, подписьПовтора } from './eventSchedule';
export { addMemberToGuild, cloneChannel, createGuild, updateChannel, RAID_RULE, raidReason, снятьНабег, raidState } from './guildSetup';
export { createInvite, dismissVoiceInvite, enterVoiceInvite, inviteToVoice, joinOfficial, проверитьКогоНельзя } from './invitations';
export { inviteByLink, inviteRefusalText, sendDirect, sendInviteLink } from './inviteLinks';
export { enterGroupInvite, join, joinGroup } from './joining';
export { rememberedChannel, followLastChannel } from './lastChannel';
export { reorderDm, reorderGuild, toggleCollapsed } from './listOrders';
export { createGuildRole, deleteGuild, deleteGuildRole, kickFromVoice, kickMember, moveToVoice, removeCategory, renameCategory, reorderCategory, reorderCategorySoon, setMemberCustomRole, setMemberNickname, setVoiceRestriction, timeoutMember, transferGuild, unbanMember, updateGuildMeta, updateGuildRole, updateInvitePause, переставитьРоли } from './memberActions';
export { useMemberLooks } from './memberLooks';
export { holdOnServer } from './serverHolds';
export { loadMoreMembers, resolveMembers } from './memberPaging';
export { deleteShellCache, readShellCache, saveRailSoon, writeShellCache } from './shellCache';
export { railNodeKey, normalizeGuildRail, folderForGuild, detachRailGuild, reorderGuildRail, combineGuildRail, dissolveGuildFolder, moveGuildToFolder, FULL_FOLDER_TEXT, NEW_FOLDER_NAME } from './guildRail';
export { takeSignInGuilds, type SignInGuilds } from './seeds';
export { СТИЛИ_РОЛИ, УРОВЕНЬ_ДЛЯ_СТИЛЯ, уровняХватает, действующийСтиль, нуженВторойЦвет, худшийКонтрастСтиля, type RoleStyle } from './roleStyles';
