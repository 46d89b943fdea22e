// What the other domains and the screens use of this domain.
export { resetPeople } from './reset';
// Loading the domain registers its gateway frames.
import './frames';
import './listFrames';
export { закрытьЖурнал, начатьЖурнал } from './dmJournal';
export { ensureFriends, loadAdminAttention, loadFriends, loadMoreIncoming, loadSupportUnread, числоВходящих } from './friendLists';
export { addToGroup, createGroup, deleteGroup, ignoreUser, leaveGroup, loadBlocks, loadIgnores, removeFriend, removeFromGroup, setFriendNickname, transferGroup, unblockUser, unignoreUser, updateDm } from './groupActions';
export { markIncomingViewed, хранитьОтметкуВходящих, числоНовыхВходящих } from './incomingSeen';
export { watchPresenceChanges } from './listFrames';
export { рамки, стилиИмён, стильИмени } from './lookCaches';
export { useSharedGuilds, отметитьЗакрытуюЛичку, узнатьОбщие } from './sharedGuilds';
export { addFriend, blockUser, dmSyncFrameCount, ensureDm, isBlocked, isIgnored, loadDms, openDm, openDmWithIdentity, respondFriend, sortDmsByActivity, toggleDmPin, закреплениеСохраняется, запроситьЛичку, отправитьЗакрепленияСразу } from './social';
export { listenToUserNotes } from './userNotes';
