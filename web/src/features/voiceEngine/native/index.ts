// The native engine's face towards the voice store's seam.
import type { NativeVoiceSeam } from '../../../store/voice';
import { chooseVoiceEngine } from './engineChoice';
import { recordNativeDeclined } from './engineState';
import { checkPhysicalState } from './physicalCheck';

export { nativeEngineStatus, type EngineStatus } from './engineChoice';
export { nativeVoiceAtPageStart } from './pageStart';
export { nativeVoiceSwitchOn, systemEchoSwitchOn } from './switches';

export const nativeVoiceSeam: NativeVoiceSeam = {
  async choose() {
    const choice = await chooseVoiceEngine();
    return choice.engine === 'native' ? { sfuHosts: choice.capabilities.sfu_hosts } : null;
  },
  declined: recordNativeDeclined,
  physicallyClean: checkPhysicalState,
};
