// What the other domains and the screens use of this domain.
// Loading the domain registers its gateway frames.
import './frames';
export { принятьВозраст, уйтиОтВозрастного } from './ageGateChoices';
export { resetChannelCards, узнатьКанал } from './channelCards';
export { resetRaidGuards } from './frames';
export { createChannel, loadGuilds, moveChannel, moveChannelSoon, pinMessage, removeChannel, selectGuild, первыйЧитаемый, читаемыйКанал } from './guildActions';
export { useGuildEvents, послеОбрываСобытий } from './guildEvents';
export { addMemberToGuild, cloneChannel, createGuild, updateChannel, ПРАВИЛО_НАБЕГА, причинаНабега, снятьНабег, состояниеНабега } from './guildSetup';
export { createInvite, dismissVoiceInvite, enterVoiceInvite, inviteToVoice, joinOfficial, проверитьКогоНельзя } from './invitations';
export { inviteByLink, inviteRefusalText, resetInviteLinks, sendDirect, sendInviteLink } from './inviteLinks';
export { enterGroupInvite, join, joinGroup } from './joining';
export { запомненныйКанал, следитьЗаПоследнимКаналом } from './lastChannel';
export { reorderDm, reorderGuild, resetListOrders, toggleCollapsed } from './listOrders';
export { createGuildRole, deleteGuild, deleteGuildRole, kickFromVoice, kickMember, moveToVoice, removeCategory, renameCategory, reorderCategory, reorderCategorySoon, setMemberCustomRole, setMemberNickname, setVoiceRestriction, timeoutMember, transferGuild, unbanMember, updateGuildMeta, updateGuildRole, updateInvitePause, переставитьРоли } from './memberActions';
export { useMemberLooks } from './memberLooks';
export { loadMoreMembers, resetMemberPaging, resolveMembers } from './memberPaging';
export { deleteShellCache, readShellCache, saveRailSoon, writeShellCache } from './shellCache';
