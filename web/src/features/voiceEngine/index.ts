// The page's own voice engine. Loading this module registers it with the voice store's seam.
import { provideCameraEngine, provideEchoProbe, provideEngineTools, provideNativeVoice, provideScreenEngine, provideVoiceRoom } from '../../store/voice';
import { cameraConstraints, captureCamera } from './camera/cameraCapture';
import { cameraErrorText, settingsCanHelp } from './camera/cameraErrors';
import { verifyCameraFrame } from './camera/verifyCameraFrame';
import { watchCameraSendStats } from './camera/sendStats';
import { backgroundsSupported } from './camera/backgroundSupport';
import { deleteOwnBackground, listOwnBackgrounds, saveOwnBackground, subscribeOwnBackgrounds } from './camera/ownBackgrounds';
import { prepareOwnPicture } from './camera/ownPicturePrep';
import { maskPreview } from './camera/maskPreview';
import { measureEchoPath } from './echo/echoMeasurement';
import { echoMode } from './echo/echoMode';
import { echoCancellationWanted, verdictFor } from './echo/echoPaths';
import { micTestChain } from './micTestChain';
import { deepFilterInBuild, естьВКэшеDeepFilter, загрузитьDeepFilter, кэшDeepFilterИзвестен, отменитьDeepFilter, повторитьDeepFilter, подписатьсяDeepFilter, состояниеDeepFilter } from './processing';
import { nativeVoiceAtPageStart, nativeVoiceSeam } from './native';
import { nativeVoiceCapabilities } from './native/capabilities';
import { switchOffTimeSync } from './sdkHooks';
import { ScreenShare } from './screen/screenShare';
import { VoiceConnection } from './voiceConnection';

// The SDK's per-track time synchronisation runs only where a page sets this flag (for diagnostics).
switchOffTimeSync(() => (globalThis as { __quovalСверкаВремени?: unknown }).__quovalСверкаВремени === true);

provideVoiceRoom((handlers) => new VoiceConnection(handlers));
provideEngineTools({
  deepFilter: { состояние: состояниеDeepFilter, subscribe: подписатьсяDeepFilter, загрузить: загрузитьDeepFilter, отменить: отменитьDeepFilter, повторить: повторитьDeepFilter, isCached: естьВКэшеDeepFilter, cachedKnown: кэшDeepFilterИзвестен, inBuild: deepFilterInBuild },
  micTestChain,
  nativeDeepFilter: () => nativeVoiceCapabilities().then((caps) => caps?.deepfilter ?? null, () => null),
});
provideNativeVoice(nativeVoiceSeam);
provideEchoProbe({ measure: measureEchoPath, verdict: () => verdictFor(), wanted: echoCancellationWanted, automatic: () => echoMode() === 'auto' });
nativeVoiceAtPageStart();

// The store asks synchronously whether the shell shares natively: its answer is asked once here.
let nativeShare = false;
ScreenShare.нативныйПоказДоступен().then((yes) => void (nativeShare = yes), () => undefined);
provideScreenEngine({
  of: (room) => (room instanceof VoiceConnection ? room.screen : null),
  нативныйПоказДоступен: () => nativeShare,
  shareAvailable: () => nativeShare || typeof navigator.mediaDevices?.getDisplayMedia === 'function',
});

provideCameraEngine({
  of: (room) => (room instanceof VoiceConnection ? room.camera : null),
  errorText: cameraErrorText,
  settingsCanHelp,
  capturePreview: (deviceId, facing, isCurrent) => captureCamera(cameraConstraints(deviceId, deviceId ? undefined : facing), isCurrent),
  verifyFrame: verifyCameraFrame,
  watchSendStats: watchCameraSendStats,
  backgroundsSupported,
  maskPreview: (track, owner) => maskPreview(track, owner),
  ownBackgrounds: {
    list: listOwnBackgrounds,
    save: saveOwnBackground,
    remove: deleteOwnBackground,
    prepare: prepareOwnPicture,
    subscribe: subscribeOwnBackgrounds,
  },
});

// The screen share's entry points for the store and the call screens.
export { SCREEN_PRESETS, presetNamed, лестницаПоИсточнику, всеУмеют, type ScreenPreset, type ScreenPresetName } from './screen/presets';
export { shareRefusalText, type ShareRefusal } from './screen/viewingTexts';
export type { ScreenHandlers, ScreenQualityChoice, ScreenShareSource, ScreenVideoFailure, ShareSoundState, ShareStartGuard } from './screen/shareTypes';
