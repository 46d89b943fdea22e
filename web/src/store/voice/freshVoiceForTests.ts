// Puts the voice store and the module state beside it back as a fresh page has them, with a new
// gateway link, for the store's tests.
import { setGatewayConnection } from '../core/connection';
import { FakeLink } from '../core/fakeLinkForTests';
import { resetAnnouncements } from './callAnnouncement';
import { resetCamera } from './camera';
import { __сброситьЗащёлкуЗахвата } from './captureLatch';
import { resetJoinRate } from './joinRate';
import { resetLadder } from './ladder';
import { resetMicPermission } from './micPermission';
import { resetPrefetches } from './prefetch';
import { resetScreenShare } from './screenShare';
import { resetShareViewers } from './shareViewers';
import { resetShareWatch } from './shareWatch';
import { initialVoiceFields } from './state';
import { readStoredSettings } from './storedSettings';
import { useVoice } from './useVoice';

export function freshVoice(): FakeLink {
  localStorage.clear();
  sessionStorage.clear();
  resetJoinRate();
  resetPrefetches();
  resetLadder();
  resetMicPermission();
  __сброситьЗащёлкуЗахвата();
  resetScreenShare();
  resetAnnouncements();
  resetCamera();
  resetShareViewers();
  resetShareWatch();
  const link = new FakeLink();
  setGatewayConnection(link);
  useVoice.setState(initialVoiceFields(readStoredSettings(), null));
  return link;
}
