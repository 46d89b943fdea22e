// What the other features use of the members feature.
export { friendRequestText } from './friendRequestText';
export { GroupMembersList } from './GroupMembersList';
export { mayMoveBetweenRooms, roleItems } from './moderationMenu';
export { captureOpening } from './personGuard';
export { memberMenuItems } from './memberMenu';
export { blockItem, personItems } from './personMenu';
export { voiceMemberMenu } from './voiceMemberMenu';
