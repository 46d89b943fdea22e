// What the other domains and the screens use of this domain.
export { resetCalls } from './reset';
// Loading the domain registers its gateway frames.
import './calls';
import './frames';
// and follows people's changes in its rosters.
import './rosterChanges';
import './voiceFrames';
export { acceptIncoming, dismissIncoming, позвонитьЕщё } from './calls';
export { leaveGuildCall } from './frames';
export { mediaSide, connectMedia, type CallEntryOptions, type RoomVoice, type CallSounds, type ShareViewers, type CallEnd, type PanelIntake, type CallNotices } from './mediaLink';
export { закрытьЧатГолосового, открытьЧатГолосового, отметитьЧатГолосовогоНаЭкране, показатьЧатГолосового } from './voiceChat';
export { markDeletedChannels } from './voiceFrames';
export { forgetVoiceRoom, nameVoiceRooms, renameVoiceRoom } from './roomNames';
export { callAtRead, takeGuildRosters, type CallAtRead } from './guildRosters';
export { useSoundBubbles, showBubble, clearBubbles, type SoundBubble } from './soundBubbles';
export { soundAnnouncements } from './soundAnnouncements';
export { forgetVoiceCuts } from './voiceCuts';
export { forgetVoiceInvite } from './voiceInvite';
export { callPlaceText, callWhere, type CallKind, type CallWhere } from './conversationCall';
