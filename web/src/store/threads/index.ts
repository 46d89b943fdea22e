// What the other domains and the screens use of this domain.
export { resetThreads } from './reset';
export { purgeDeniedChannelReads } from './deniedChannels';
export { captureThreadAccess, invalidateThreadAccess } from './threadAccess';
export { addMember, createThread, createThreadFromMessage, deleteThread, joinThread, leaveThread, loadThreadMembers, patchThread, removeMember, setThreadNotify } from './threadActions';
export { loadMyThreads, loadThreads } from './threadLists';
export { closeThread, closeThreadBrowser, closeThreadCreate, openThreadBrowser, openThreadCreate } from './threadPanel';
export { markThreadRead, pruneThreadCaches } from './threadRecords';
export { canCreateThreads, canManageThreads, canPostInThread, defaultThreadName, threadActionLabel } from './threadRules';
export { installThreadFrames, invalidateThreadPermissions, onThreadFrame, onThreadMessage, openThread, reconnectThreads, watchThreadActivity } from './threads';
export type { ThreadRecord } from './slice';
