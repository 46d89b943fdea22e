// What the other domains and the screens use of this domain.
// Loading the domain registers its gateway frames.
import './frames';
import './listFrames';
export { закрытьЖурнал, начатьЖурнал } from './dmJournal';
export { ensureFriends, loadAdminAttention, loadFriends, loadMoreIncoming, loadSupportUnread, числоВходящих } from './friendLists';
export { addToGroup, createGroup, deleteGroup, ignoreUser, leaveGroup, loadBlocks, loadIgnores, removeFriend, removeFromGroup, setFriendNickname, transferGroup, unblockUser, unignoreUser, updateDm } from './groupActions';
export { markIncomingViewed, хранитьОтметкуВходящих, числоНовыхВходящих } from './incomingSeen';
export { watchPresenceChanges } from './listFrames';
export { resetLooks, рамки, стилиИмён, стильИмени } from './lookCaches';
export { resetSharedGuilds, useSharedGuilds, отметитьЗакрытуюЛичку, узнатьОбщие } from './sharedGuilds';
export { addFriend, blockUser, dmSyncFrameCount, ensureDm, isBlocked, isIgnored, loadDms, openDm, openDmWithIdentity, resetDms, respondFriend, sortDmsByActivity, toggleDmPin, закреплениеСохраняется, запроситьЛичку, отправитьЗакрепленияСразу } from './social';
export { listenToUserNotes } from './userNotes';
