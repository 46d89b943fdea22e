// Deliveries to a bot program's own event address: an HTTPS POST on port 443 of an external host
// (checked again at every delivery, and the checked address is the one connected to), signed with
// the application's secret as v1=HMAC-SHA256(secret, "time.id.body") in hex, and the ping whose
// challenge the program must send back before an address is taken. The trusted roots are the
// system's, or the PEM file QUORIN_STAND_EVENTS_CA names (a test's own authority).
import { createHmac, randomBytes, randomUUID } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { request } from 'node:https';
import { checkedEventsAddress } from './externalAddress.js';

const WAIT_MS = 5000;
const MAX_ANSWER = 64 * 1024;

/** Whether the address is one the platform delivers to: https, and port 443 or none. */
export function eventsUrlAcceptable(text) {
  if (typeof text !== 'string' || text.length > 2048) return false;
  let url;
  try {
    url = new URL(text);
  } catch {
    return false;
  }
  return url.protocol === 'https:' && (url.port === '' || url.port === '443') && url.username === '' && url.password === '';
}

export const newEventsSecret = () => randomBytes(32).toString('base64url');

export const signatureOf = (secret, timestamp, id, body) => `v1=${createHmac('sha256', secret).update(`${timestamp}.${id}.${body}`).digest('hex')}`;

function trustedRoots() {
  const file = process.env.QUORIN_STAND_EVENTS_CA;
  return file ? readFileSync(file) : undefined;
}

/**
 * One signed delivery; resolves to how it went: "acknowledged" (2xx), "refused" (4xx but 429, or a
 * host that is no longer external, never connected to), "retryable" (5xx, 429 or no answer in
 * time) or "unknown" (the connection failed). `resolveHost` is the name resolver (the system's when
 * absent).
 */
export async function deliver(url, secret, type, data, id = randomUUID(), resolveHost = undefined) {
  const target = await checkedEventsAddress(new URL(url), resolveHost);
  if (!target) return { id, outcome: 'refused', headers: {} };
  const timestamp = String(Math.floor(Date.now() / 1000));
  const body = JSON.stringify({ id, type, timestamp: Number(timestamp), data });
  // The connection goes to the address just checked; the certificate is still the host's.
  const pinned = (_host, options, done) => (options?.all ? done(null, [target]) : done(null, target.address, target.family));
  return new Promise((resolve) => {
    let settled = false;
    const finish = (outcome, headers = {}) => {
      if (settled) return;
      settled = true;
      resolve({ id, outcome, headers });
    };
    const outgoing = request(
      url,
      {
        method: 'POST',
        lookup: pinned,
        ca: trustedRoots(),
        timeout: WAIT_MS,
        headers: { 'content-type': 'application/json', 'content-length': Buffer.byteLength(body), 'x-quorin-timestamp': timestamp, 'x-quorin-event-id': id, 'x-quorin-signature': signatureOf(secret, timestamp, id, body) },
      },
      (answer) => {
        let size = 0;
        answer.on('data', (chunk) => {
          size += chunk.length;
          if (size > MAX_ANSWER) answer.destroy();
        });
        answer.on('end', () => {
          const status = answer.statusCode ?? 0;
          finish(status >= 200 && status < 300 ? 'acknowledged' : status === 429 || status >= 500 ? 'retryable' : 'refused', answer.headers);
        });
        answer.on('error', () => finish('unknown'));
      },
    );
    outgoing.on('timeout', () => {
      outgoing.destroy();
      finish('retryable');
    });
    outgoing.on('error', () => finish('unknown'));
    outgoing.end(body);
  });
}

/** The verification ping: taken only when the program answers 2xx with the challenge in its header. */
export async function pingAnswered(url, secret, resolveHost = undefined) {
  const challenge = randomBytes(16).toString('hex');
  const { outcome, headers } = await deliver(url, secret, 'ping', { challenge }, randomUUID(), resolveHost);
  return outcome === 'acknowledged' && headers['x-quorin-webhook-challenge'] === challenge;
}
