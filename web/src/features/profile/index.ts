// What the other features use of the profile feature.
export { closeCustomStatus, openCustomStatus, useCustomStatusOpening } from './status/customStatusOpen';
export { PresenceMenu } from './status/PresenceMenu';
export { ProfileEditorHost } from './editor/ProfileEditorHost';
export { SharedProfileCard } from './sharedCards/SharedProfileCard';
export { NowPlayingCard } from './nowPlaying/NowPlayingCard';
export type { MiniAnchor, MiniOpening, MiniProfileProps } from './mini/MiniProfile';
