// What the other domains and the screens use of this domain.
export { resetThreads } from './reset';
// Loading the domain registers its gateway frames.
import './threads';
export { purgeDeniedChannelReads } from './deniedChannels';
export { captureThreadAccess, invalidateThreadAccess } from './threadAccess';
export { addMember, createThread, createThreadFromMessage, deleteThread, joinThread, leaveThread, loadThreadMembers, patchThread, removeMember, setThreadNotify } from './threadActions';
export { loadMyThreads, loadThreads } from './threadLists';
export { closeThread, closeThreadBrowser, closeThreadCreate, openThreadBrowser, openThreadCreate } from './threadPanel';
export { markThreadRead, pruneThreadCaches } from './threadRecords';
export { canCreateThreads, canManageThreads, canPostInThread, defaultThreadName, threadActionLabel } from './threadRules';
export { invalidateThreadPermissions, onThreadFrame, onThreadMessage, openThread, reconnectThreads, watchThreadActivity } from './threads';
export type { ThreadRecord } from './slice';
