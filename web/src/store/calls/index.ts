// What the other domains and the screens use of this domain.
export { resetCalls } from './reset';
// Loading the domain follows people's changes in its rosters.
import './rosterChanges';
export { acceptIncoming, dismissIncoming, позвонитьЕщё, installOutgoingCallFrames } from './calls';
export { leaveGuildCall, installCallFrames } from './frames';
export { закрытьЧатГолосового, открытьЧатГолосового, отметитьЧатГолосовогоНаЭкране, показатьЧатГолосового } from './voiceChat';
export { markDeletedChannels, installVoiceFrames } from './voiceFrames';
export { forgetVoiceRoom, nameVoiceRooms, renameVoiceRoom } from './roomNames';
export { callAtRead, takeGuildRosters, type CallAtRead } from './guildRosters';
export { useSoundBubbles, showBubble, clearBubbles, type SoundBubble } from './soundBubbles';
export { soundAnnouncements } from './soundAnnouncements';
export { forgetVoiceCuts } from './voiceCuts';
export { forgetVoiceInvite } from './voiceInvite';
export { callPlaceText, callWhere, type CallKind, type CallWhere } from './conversationCall';
