// What the frame and the channel list use of the call views; the call stage itself loads as a named chunk.
export { VoiceBar } from './VoiceBar';
export { CallTimer } from './CallTimer';
export { watchShare } from './screen/watchShare';
export { inviteTargets, targetBody } from './invitePicker/inviteTargets';
export { MicBlockedNotice } from './camera/MicBlockedNotice';
export { IncomingCallCard } from './incoming/IncomingCallCard';
export { VoiceInviteBanner } from './incoming/VoiceInviteBanner';
export { OutgoingRing } from './incoming/OutgoingRing';
