// `useVoice`: the page's one store of the current call and the user's voice settings. Its actions
// live in their own modules; this one puts them together with the fields.
import { measureEchoPath, refreshEchoVerdict } from './echoPath';
import { create } from 'zustand';
import { followAfk, setAfkRule, вернутьсяИзAfk, прибылВAfk } from './afk';
import { resetBuffer } from './bufferReset';
import { removeCallRecord } from './callRecord';
import { rememberMutedBeforeDeafen } from './callKeeping';
import { followDevices } from './devicePresence';
import { setHideNonVideo, setSpeakerView, toggleSelfView } from './viewSettings';
import { cancelCam, confirmCam, flipCam, setCamBackground, setCamDevice, stopCamera, toggleCam } from './camera';
import { setCamLayer, setCamVisible, переподключитьКамеру } from './cameraWishes';
import { attachVoiceHotkeys, detachVoiceHotkeys, setInputMode } from './hotkeys';
import { join, joinCall } from './join';
import { provideLadderActions, resetLadder } from './ladder';
import { leave } from './leave';
import { micGateLevel, micInLevel, micInputLabel, micLevel, micOutLevel } from './meterReadouts';
import { restore, restoreWhenOnline } from './restore';
import { resetJoinRate } from './joinRate';
import { pushToTalk, setPttKey, toggleDeafen, toggleMute } from './microphone';
import * as settings from './settings';
import { followSpeaking } from './speakingToShell';
import { followEntryCue } from './entryCue';
import { initialVoiceFields, type VoiceFields } from './state';
import { migrateStoredSettings, readStoredSettings } from './storedSettings';
import { prefetchVoiceToken, resetPrefetches } from './prefetch';
import { bindVoiceStore } from './voiceCell';
import { closeScreenPicker, startNativeScreenShare, startScreenShare, stopScreenShare, повторитьСоЗвуком } from './screenShare';
import { followShareWatch, pauseIncomingScreen, pauseOwnScreenPreview, setScreenAudioFocus, setScreenQuality, setWatchedScreen, переподключитьПоказ } from './shareWatch';
import { warmSfu } from './warmSfu';

const actions = {
  join,
  leave,
  restore,
  warmSfu,
  prefetchVoiceToken,
  setAfkRule,
  прибылВAfk,
  вернутьсяИзAfk,
  toggleMute,
  toggleDeafen,
  pushToTalk,
  setPttKey,
  setInputMode,
  setPttReleaseDelay: settings.setPttReleaseDelay,
  setMuteKey: settings.setMuteKey,
  setDeafenKey: settings.setDeafenKey,
  setMicBlocked: settings.setMicBlocked,
  setVolume: settings.setVolume,
  toggleCamHidden: settings.toggleCamHidden,
  setCamVisible,
  setSpeakerView,
  toggleSelfView,
  setHideNonVideo,
  setCamLayer,
  переподключитьКамеру,
  setScreenAudioVolume: settings.setScreenAudioVolume,
  setScreenQuality,
  задатьНагрузкуУзла: settings.задатьНагрузкуУзла,
  stopScreenShare,
  startScreenShare,
  startNativeScreenShare,
  closeScreenPicker,
  повторитьСоЗвуком,
  setWatchedScreen,
  pauseIncomingScreen,
  pauseOwnScreenPreview,
  setScreenAudioFocus,
  переподключитьПоказ,
  setInputDevice: settings.setInputDevice,
  setOutputDevice: settings.setOutputDevice,
  setCamDevice,
  toggleCam,
  setCamBackground,
  confirmCam,
  cancelCam,
  flipCam,
  stopCamera,
  разрешитьЗвук: settings.разрешитьЗвук,
  resetBuffer,
  setAudioPref: settings.setAudioPref,
  setSystemEcho: settings.setSystemEcho,
  setEcAuto: settings.setEcAuto,
  setEcPin: settings.setEcPin,
  measureEchoPath,
  refreshEchoVerdict,
  setAgc: settings.setAgc,
  setGateOn: settings.setGateOn,
  setGateThreshold: settings.setGateThreshold,
  setGateAuto: settings.setGateAuto,
  toggleShortMicPath: settings.toggleShortMicPath,
  setMicBoost: settings.setMicBoost,
  setOutputVolume: settings.setOutputVolume,
  setDenoiser: settings.setDenoiser,
  setRnnoise: settings.setRnnoise,
  toggleDenoise: settings.toggleDenoise,
  повторитьDeepFilterНаМикрофоне: settings.повторитьDeepFilterНаМикрофоне,
  выбратьПрофильВвода: settings.выбратьПрофильВвода,
  micLevel,
  micOutLevel,
  micInLevel,
  micGateLevel,
  micInputLabel,
};

export type VoiceState = VoiceFields & typeof actions;

function startFields(): VoiceFields {
  migrateStoredSettings();
  return initialVoiceFields(readStoredSettings(), null);
}

export const useVoice = create<VoiceState>()(() => ({ ...startFields(), ...actions }));
bindVoiceStore(useVoice);

provideLadderActions({ join: (call, rejoin) => joinCall(call.channelId, call.channelName, call.kind, rejoin), leave, restoreWhenOnline });

followAfk();
followSpeaking();
followEntryCue();
followDevices();
followShareWatch();
attachVoiceHotkeys();

/** Sign-out: the call ends, the keys stop, and the store goes back to this device's settings. */
export async function teardownVoiceSession(current: () => boolean): Promise<void> {
  resetPrefetches();
  resetLadder();
  await leave({ by: 'account', accountExit: true, current });
  if (!current()) return;
  detachVoiceHotkeys();
  removeCallRecord();
  resetJoinRate();
  rememberMutedBeforeDeafen(null);
  useVoice.setState({ ...initialVoiceFields(readStoredSettings(), null) });
}

/** The room of the user's call while connecting or connected. */
export const selectMyVoiceRoom = (state: VoiceFields): string | null => (state.connected || state.connecting ? state.channelId : null);
