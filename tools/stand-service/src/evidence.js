// Addresses of report evidence: an upload's path with its expiry and a signature over both, so that
// an operator's picture opens only until then and a changed expiry opens nothing. Files of a message
// an operator removed are served only through such an address.
import { createHmac, randomBytes, timingSafeEqual } from 'node:crypto';

export const EVIDENCE_LIFE_MS = 10 * 60_000;

const keys = new WeakMap();
function evidenceOf(state) {
  let entry = keys.get(state);
  if (!entry) keys.set(state, (entry = { key: randomBytes(32), lifeMs: EVIDENCE_LIFE_MS }));
  return entry;
}

/** How long the evidence addresses issued from now on open (the stand's control sets it). */
export function setEvidenceLife(state, lifeMs) {
  evidenceOf(state).lifeMs = lifeMs;
}

const signatureOf = (state, path, expiry) => createHmac('sha256', evidenceOf(state).key).update(`${path}\n${expiry}`).digest('base64url');
const pathOf = (address) => address.split('?')[0];

/** The attachment as evidence: its addresses signed until the end of the life, and the time left. */
export function asEvidence(state, attachment, now = Date.now()) {
  const { lifeMs } = evidenceOf(state);
  const expiry = String(Math.floor((now + lifeMs) / 1000));
  const sign = (address) => {
    const path = pathOf(address);
    return `${path}?e=${expiry}&s=${signatureOf(state, path, expiry)}`;
  };
  return { ...attachment, url: sign(attachment.url), thumbUrl: attachment.thumbUrl ? sign(attachment.thumbUrl) : '', evidenceTtlMs: Math.max(0, Number(expiry) * 1000 - now) };
}

/** Whether the query carries an evidence signature that matches the stored path and the expiry (the expiry itself is checked by the caller). */
export function signedEvidence(state, path, query) {
  const expiry = query.get('e');
  const given = query.get('s');
  if (expiry === null || given === null) return false;
  const wanted = Buffer.from(signatureOf(state, path, expiry));
  const got = Buffer.from(given);
  return got.length === wanted.length && timingSafeEqual(got, wanted);
}
