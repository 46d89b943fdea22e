// The user's echo settings: echo cancellation (never set is automatic, "0" off, else on) and
// whether the box processors may run their own echo step.
import { settings } from '../engineSettings';

export type EchoMode = 'auto' | 'on' | 'off';


export function echoMode(): EchoMode {
  const stored = settings.echoCancellation;
  return stored === null ? 'auto' : stored === '0' ? 'off' : 'on';
}

/** The box's own echo step: off by its key, and never on a phone or tablet. */
export function эхоСтупеньРазрешена(): boolean {
  if (settings.boxEchoStep === '0') return false;
  return !/Android|iPhone|iPad|iPod/i.test(globalThis.navigator?.userAgent ?? '');
}
