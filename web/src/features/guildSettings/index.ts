// What the other features use of the server settings feature.
export type { ChannelSettingsModalProps } from './channelDialogs/ChannelSettingsModal';
export { grantableFor } from './members/grantable';
export { createRoleToggles } from './members/roleToggles';
export { RoleChip } from './roles/RoleChip';
