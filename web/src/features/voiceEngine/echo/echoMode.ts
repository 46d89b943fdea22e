// The user's echo settings: echo cancellation (STORAGE_KEYS.audioEc: absent is automatic, "0" off,
// else on) and whether the box processors may run their own echo step ("quoval_aec_restore").
import { STORAGE_KEYS } from '../../../shared/storageKeys';
import { storedText as read } from '../processing/storedText';

export type EchoMode = 'auto' | 'on' | 'off';

export const ЭХО_СТУПЕНЬ_КЛЮЧ = 'quoval_aec_restore';


export function echoMode(): EchoMode {
  const stored = read(STORAGE_KEYS.audioEc);
  return stored === null ? 'auto' : stored === '0' ? 'off' : 'on';
}

/** The box's own echo step: off by its key, and never on a phone or tablet. */
export function эхоСтупеньРазрешена(): boolean {
  if (read(ЭХО_СТУПЕНЬ_КЛЮЧ) === '0') return false;
  return !/Android|iPhone|iPad|iPod/i.test(globalThis.navigator?.userAgent ?? '');
}
