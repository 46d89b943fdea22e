// Whether no native sound holds the devices any more: no session left to stop, the device list
// readable and nothing alive. Any error or other answer means not clean.
import { shellCommands } from '../../../services/bridge/nativeBridge';
import { underStartLock } from './startLock';
import { answerWithin } from './timeLimit';

const LIMIT_MS = 2000;
const late = () => new Error('no answer');

export async function physicalStateClean(): Promise<boolean> {
  const commands = shellCommands();
  if (!commands) return false;
  try {
    const stopped = await answerWithin(commands.invoke('native_voice_stop', { session: null }), LIMIT_MS, late);
    if (stopped !== 'Clean' && stopped !== 'AlreadyGone') return false;
    const devices = await answerWithin(commands.invoke('native_voice_devices'), LIMIT_MS, late);
    if (devices === null || typeof devices !== 'object' || Array.isArray(devices)) return false;
    return (await answerWithin(commands.invoke('native_voice_alive', { session: null }), LIMIT_MS, late)) === false;
  } catch {
    return false;
  }
}

/** The check under the start lock: what releases the capture latch before a new call. */
export const checkPhysicalState = (): Promise<boolean> => underStartLock(physicalStateClean);
