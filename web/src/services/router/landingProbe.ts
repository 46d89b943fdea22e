// On "/" a stranger gets the landing page and a signed-in person the application; the service's
// answer to "/auth/me" decides, and nobody waits for it longer than 1.2 seconds.
import { readSiblingEpoch, siblingGrantKeys } from './siblingEpoch';
import { localStorageUnreadable } from './storageStandIn';

const LANDING_WAIT_MS = 1200;

let pending: { epoch: string | null; response: Promise<Response> } | null = null;
let refused = false;

export async function landingProbe(start: () => Promise<Response>): Promise<boolean> {
  const epoch = readSiblingEpoch();
  const response = start();
  pending = { epoch, response };
  // The application may still take the answer; a failure here must not surface as unhandled.
  response.catch(() => undefined);
  const stranger = await Promise.race([
    response.then((answer) => answer.status === 401).catch(() => false),
    new Promise<boolean>((resolve) => setTimeout(() => resolve(false), LANDING_WAIT_MS)),
  ]);
  // The boot's in-memory stand-in cannot tell whether the device holds grants: it counts as holding one.
  const grants = localStorageUnreadable() ? null : siblingGrantKeys();
  const show = stranger && readSiblingEpoch() === epoch && grants !== null && grants.length === 0;
  if (!show) refused = true;
  return show;
}

/** The probe's response, once, while the sibling epoch is unchanged. */
export function takeLandingProbe(): Promise<Response> | null {
  if (!pending) return null;
  const probe = pending;
  if (readSiblingEpoch() !== probe.epoch) return null;
  pending = null;
  return probe.response;
}

export function landingRefused(): boolean {
  return refused;
}
