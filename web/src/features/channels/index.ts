// What the other features use of the channels feature.
export { guarded, hideMutedItem, leaveOrDelete, opened, ownGuildItems, tagItem, type MenuIntent } from './guildMenuItems';
export { joinVoice } from './joinRoom';
export { AgeGate } from './AgeGate';
export { RaidAlert } from './RaidAlert';
