// How the user watches calls: the big speaker tile, the own camera, and people without video; each is
// stored on the device.
import { saveSetting } from './settings';
import { setVoice, voice } from './voiceCell';
import { STORAGE_KEYS } from '../../shared/storageKeys';

const flag = (on: boolean) => (on ? '1' : '0');

export function setSpeakerView(on: boolean): void {
  saveSetting(STORAGE_KEYS.callSpeaker, flag(on));
  setVoice({ speakerView: on });
}

export function toggleSelfView(): void {
  const hidden = !voice().hideSelfView;
  saveSetting(STORAGE_KEYS.hideSelfview, flag(hidden));
  setVoice({ hideSelfView: hidden });
}

export function setHideNonVideo(on: boolean): void {
  saveSetting(STORAGE_KEYS.hideNonvideo, flag(on));
  setVoice({ hideNonVideo: on });
}
