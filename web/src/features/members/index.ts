// What the other features use of the members feature.
export { friendRequestText } from './friendRequestText';
export { GroupMembersList } from './GroupMembersList';
export { mayMoveBetweenRooms, roleItems } from './moderationMenu';
export { outranks } from './rank';
export { captureOpening } from './personGuard';
export { memberMenuItems } from './memberMenu';
export { blockItem, personItems } from './personMenu';
export { ownPermissions, ownRank, rankOf } from './rank';
export { voiceMemberMenu } from './voiceMemberMenu';
