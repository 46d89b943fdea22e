// What the engine learns on this device and keeps for later calls, under keys the store owns: the
// engine reads and writes the texts and decides what they mean.
import { STORAGE_KEYS } from '../../shared/storageKeys';

export interface EngineMemory {
  /** The kept text, null when none or storage cannot be read. */
  read(): string | null;
  /** False when storage refused the text. */
  write(text: string): boolean;
}

function memory(key: string): EngineMemory {
  return {
    read() {
      try {
        return localStorage.getItem(key);
      } catch {
        return null;
      }
    },
    write(text) {
      try {
        localStorage.setItem(key, text);
        return true;
      } catch {
        return false;
      }
    },
  };
}

export const engineMemories = {
  /** The own gain learned per microphone. */
  agcGain: memory('quoval_agc_gain_v1'),
  /** The echo verdicts per pair of devices. */
  echoPaths: memory(STORAGE_KEYS.echoPaths),
  /** The last share's uplink in kbit/s and when it was seen. */
  uplinkKbit: memory('quoval.uplink.kbit'),
  uplinkAt: memory('quoval.uplink.at'),
} as const;
