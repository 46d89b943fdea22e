// How the user watches calls: the big speaker tile, the own camera, and people without video; each is
// stored on the device.
import { saveSetting } from './settings';
import { setVoice, voice } from './voiceCell';

const flag = (on: boolean) => (on ? '1' : '0');

export function setSpeakerView(on: boolean): void {
  saveSetting('quoval_call_speaker', flag(on));
  setVoice({ speakerView: on });
}

export function toggleSelfView(): void {
  const hidden = !voice().hideSelfView;
  saveSetting('quoval_hide_selfview', flag(hidden));
  setVoice({ hideSelfView: hidden });
}

export function setHideNonVideo(on: boolean): void {
  saveSetting('quoval_hide_nonvideo', flag(on));
  setVoice({ hideNonVideo: on });
}
