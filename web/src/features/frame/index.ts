// What the other features use of the frame feature.
export { HISTORY_KEY, historyNumber } from './address';
export { openChannelSettings } from './channelSettingsOpen';
export { ConnectionIsland } from './ConnectionIsland';
export { closeDrawers, setDrawer } from './drawerState';
export { toggleGroupMembers, useGroupMembersColumn } from './groupMembersColumn';
export { useGuildSettingsOpen } from './guildSettingsOpen';
export { openCategorySettings, openGuildNotify, openGuildPrivacy, openInvite, toggleVoiceInvite, useGuildWindows } from './guildWindows';
export { JumpPills, ROWS_IN_PLACE } from './JumpPills';
export { toggleMembersColumn, useMembersColumn } from './membersColumn';
export { открытьКанал } from './openPlace';
export { useCallOverlayExpanded } from './callOverlayExpanded';
export { useLobbyFollowsCall } from './lobbyFollowsCall';
export { usePendingJoinRequestsCount } from './pendingJoinRequests';
export { hideMutedItem, leaveOrDelete, ownGuildItems, tagItem } from './rail/railMenus';
export { ShortcutList } from './chunks';
export { comboOfEvent, comboText, combosOf, entryUsing, sameCombo } from './shortcuts/combos';
export { shortcutById } from './shortcuts/table';
export { setTabBadge, tabBadgeOn } from './tabBadgeInstall';
