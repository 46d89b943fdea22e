// What the frame, the call screens and the other domains use of the voice store.
import { registerSignOutCleanup } from '../../services/session/signOutCleanup';
import { teardownVoiceSession } from './useVoice';
// Loading the domain registers it as the media side's voice.
import './roomVoice';

export { useVoice, teardownVoiceSession, selectMyVoiceRoom, type VoiceState } from './useVoice';
export { selectLocalSpeaking } from './speaking';
export { attachVoiceHotkeys, isPushToTalkKey, restoreVoiceHotkeys } from './hotkeys';
export {
  provideNativeVoice,
  provideVoiceRoom,
  provideVoiceRoomLoader,
  type AudioConstraintsWish,
  type AudioLegTokenSource,
  type ConnectOptions,
  type DropFacts,
  type ListenOnlyReason,
  type MediaSource,
  type MicLevelKind,
  type NativeVoiceSeam,
  type OutputRoute,
  type QualityLevel,
  type RoomGate,
  type RoomHandlers,
  type RoomUpdate,
  type SessionIdentity,
  type SourcePublication,
  type VoiceRoom,
  type VoiceRoomFactory,
} from './roomSeam';
export { afkAfterMs } from './afk';
export { ownJoinProof } from './entryCue';
export { checkHeadphones, engineTools, provideEngineTools, type DeepFilterModel, type DeepFilterModelState, type EngineTools, type MicTestChain, type MicTestChainInput } from './engineTools';
export { engineMemories, type EngineMemory } from './engineMemories';
export { followPersonVolumes, voiceEngineSettings, type VoiceEngineSettings } from './engineSettings';
export { askWanted, inputProfileOf, readStoredSettings, rememberAsk, screenQualityOf, storageKeepsAsks, storedDevice, type VoiceAsk, type Denoiser, type InputProfile, type KeyBinding, type ScreenQuality } from './storedSettings';
export { provideCallQuestions, type CallQuestions } from './callQuestions';
export { местоКанала, подписьРазговора, switchConfirmed } from './join';
export { AUDIO_LEG_FAULTY, SESSION_MOVED } from './legTokens';
export type { PageGrant } from './roomToken';
export { judgedLevel, rttCeiling, worseLevel, СЛЕДА_ЗАМЕРОВ, продлитьСлед, забытьШагСледа } from './qualityHold';
export { __защёлкаЗахвата, __сброситьЗащёлкуЗахвата } from './captureLatch';
export type { AfkRule, CallKind, CallPlace, Participant } from './state';
export { DRAWN_BACKGROUNDS, PHOTO_BACKGROUNDS, backgroundText, parseBackground, sameBackground, type CamBackground, type CatalogueEntry } from './camBackground';
export { watchCameraSendNote } from './cameraSendWatch';
export { cameraEngine, loadCameraEngine, provideCameraEngine, type CameraEngine, type CameraRoomFace, type CamBackgroundRequest, type CamFacing, type CamMaskPreview, type CamStartGuard, type OwnBackgroundStore } from './cameraSeam';
export { provideScreenEngine, screenShareAvailable, nativeScreenShare, type NativeShareSource, type ScreenEngine, type ScreenRoom, type ShareSound, type ShareStartGuard } from './screenSeam';
export { sourceDescription, type NativeSourceEntry, type ScreenSourceDescription } from './screenSource';
export { wholeScreenShared } from './screenShare';
export { failureCodeOf, processSound, shareSoundTexts, type ScreenAudioTexts, type ScreenAudioWhy } from './screenAudioTexts';

registerSignOutCleanup('voice', (current) => teardownVoiceSession(current));
export { provideEchoProbe, type EchoProbe, type EchoVerdict } from './echoPath';
export { boxPossible } from './boxPath';
export { denoiseOn, latencyModel, micStages, modelPath, processesMic, shortPathSavingMs, stagesMs, suppressorCostMs, type LatencyModel, type MicSettings, type MicStage, type ModelPath } from './latencyModel';
