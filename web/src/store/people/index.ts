// What the other domains and the screens use of this domain.
export { resetPeople } from './reset';
export { installPeopleFrames } from './frames';
// Loading the domain follows the last messages of its conversations.
import './lastMessages';
export { endJournal, startJournal } from './dmJournal';
export { ensureFriends, loadAdminAttention, loadFriends, loadMoreIncoming, loadSupportUnread, числоВходящих } from './friendLists';
export type { IncomingPage } from './friendLists';
export { addToGroup, createGroup, deleteGroup, ignoreUser, leaveGroup, loadBlocks, loadIgnores, removeFriend, removeFromGroup, setFriendNickname, transferGroup, unblockUser, unignoreUser, updateDm } from './groupActions';
export { markIncomingViewed, keepIncomingSeen, числоНовыхВходящих } from './incomingSeen';
export { watchPresenceChanges, installPeopleListFrames } from './listFrames';
export { avatarFrames, nameStyles, nameStyleOf, rememberLook } from './lookCaches';
export { canDmStore, mayWriteTo } from './dmPermissions';
export { useSharedGuilds, markClosedDm, loadSharedGuilds } from './sharedGuilds';
export { addFriend, blockUser, dmSyncFrameCount, ensureDm, isBlocked, isIgnored, loadDms, openDm, openDmWithIdentity, respondFriend, sortDmsByActivity, toggleDmPin, pinSavePending, requestDm, sendPinsNow } from './social';
export { captureNoteWriter, listenToUserNotes, useNotes, ЗАМЕТКА_ДО, забытьЗаметки, запомнитьЗаметку } from './userNotes';
export { followPersonChanges, type PersonChange } from './personChanges';
export { wearOwnGuildTag } from './ownGuildTag';
export { notePresence } from './guildPresence';
export { setDmOrder, startPresenceOver, takeSignInPeople, type SignInPeople } from './seeds';
