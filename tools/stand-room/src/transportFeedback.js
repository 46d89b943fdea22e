// Transport-wide congestion feedback on a publisher's connection, as a media server sends it: the
// arrival of every packet by its transport-wide sequence number, the lost ones marked, ten times a
// second; the publisher's bandwidth estimate, and so its rate and layers, follow it. The stack's
// own feedback is left off: it counts only one track's packets and shifts its reference time by
// up to 64 ms at each report, which the publisher reads as a line that keeps filling up.
import { RTCRtpReceiver, RTP_EXTENSION_URI, rtpHeaderExtensionsParser } from 'werift';

RTCRtpReceiver.prototype.setupTWCC = () => {};

const INTERVAL_MS = 100;
const TICK_US = 250;
const REFERENCE_US = 64_000;
const NOT_RECEIVED = 0;
const SMALL = 1;
const LARGE = 2;
const MAX_RUN = 0x1fff;
// A jump this far ahead is a publisher that started over, not a loss to report.
const MAX_SPAN = 0x4000;

const microseconds = () => Number(process.hrtime.bigint() / 1000n);

/**
 * One feedback packet for `arrivals`: the arrival time in µs of each sequence number from `base`
 * on, or null where none arrived; the first must have arrived. Packets whose delta does not fit are
 * left for the next one: `reported` says how many this one covers.
 */
export function encodeTransportFeedback({ senderSsrc, mediaSsrc, base, arrivals, feedbackCount }) {
  const reference = Math.floor(arrivals[0] / REFERENCE_US);
  let previous = reference * REFERENCE_US;
  const statuses = [];
  const deltas = [];
  for (const arrival of arrivals) {
    if (statuses.length === 0xffff) break;
    if (arrival === null) {
      statuses.push(NOT_RECEIVED);
      continue;
    }
    const delta = Math.round((arrival - previous) / TICK_US);
    if (delta < -0x8000 || delta > 0x7fff) break;
    const small = delta >= 0 && delta <= 0xff;
    statuses.push(small ? SMALL : LARGE);
    deltas.push(...(small ? [delta] : [(delta >> 8) & 0xff, delta & 0xff]));
    previous += delta * TICK_US;
  }
  const chunks = [];
  for (let i = 0; i < statuses.length; ) {
    let run = 1;
    while (i + run < statuses.length && statuses[i + run] === statuses[i] && run < MAX_RUN) run += 1;
    chunks.push((statuses[i] << 13) | run);
    i += run;
  }
  const unpadded = 20 + chunks.length * 2 + deltas.length;
  const padding = (4 - (unpadded % 4)) % 4;
  const packet = Buffer.alloc(unpadded + padding);
  // RTPFB (205), format 15; a padded packet says so and names its padding in its last byte.
  packet.writeUInt8(0x80 | (padding ? 0x20 : 0) | 15, 0);
  packet.writeUInt8(205, 1);
  packet.writeUInt16BE(packet.length / 4 - 1, 2);
  packet.writeUInt32BE(senderSsrc >>> 0, 4);
  packet.writeUInt32BE(mediaSsrc >>> 0, 8);
  packet.writeUInt16BE(base & 0xffff, 12);
  packet.writeUInt16BE(statuses.length, 14);
  packet.writeUIntBE(reference & 0xffffff, 16, 3);
  packet.writeUInt8(feedbackCount & 0xff, 19);
  chunks.forEach((chunk, i) => packet.writeUInt16BE(chunk, 20 + i * 2));
  Buffer.from(deltas).copy(packet, 20 + chunks.length * 2);
  if (padding) packet.writeUInt8(padding, packet.length - 1);
  return { packet, reported: statuses.length };
}

/** Sends the feedback of `pc`'s incoming packets until `stop()`. */
export function startTransportFeedback(pc, now = microseconds) {
  const arrived = new Map();
  let next = null;
  let highest = null;
  let mediaSsrc = 0;
  let feedbackCount = 0;

  const route = pc.router.routeRtp;
  pc.router.routeRtp = (rtp) => {
    const sequence = rtpHeaderExtensionsParser(rtp.header.extensions, pc.router.extIdUriMap)[RTP_EXTENSION_URI.transportWideCC];
    if (typeof sequence === 'number') note(sequence, rtp.header.ssrc);
    route(rtp);
  };

  function note(sequence, ssrc) {
    const at = now();
    if (highest === null) {
      highest = sequence;
      next = sequence;
    }
    const step = ((sequence - (highest & 0xffff) + 0x8000) & 0xffff) - 0x8000;
    const unwrapped = highest + step;
    if (unwrapped - next > MAX_SPAN) {
      arrived.clear();
      next = unwrapped;
    }
    if (unwrapped < next || arrived.has(unwrapped)) return;
    arrived.set(unwrapped, at);
    highest = Math.max(highest, unwrapped);
    mediaSsrc = ssrc;
  }

  function flush() {
    if (highest === null || next > highest) return;
    const transport = pc.getTransceivers().map((t) => t.receiver.dtlsTransport).find(Boolean);
    if (!transport) return;
    while (!arrived.has(next)) next += 1;
    const arrivals = [];
    for (let s = next; s <= highest; s += 1) arrivals.push(arrived.get(s) ?? null);
    const senderSsrc = pc.getTransceivers()[0]?.receiver.rtcpSsrc ?? 0;
    const { packet, reported } = encodeTransportFeedback({ senderSsrc, mediaSsrc, base: next, arrivals, feedbackCount });
    feedbackCount += 1;
    for (let s = next; s < next + reported; s += 1) arrived.delete(s);
    next += reported;
    transport.sendRtcp([{ serialize: () => packet }]).catch(() => {});
  }

  const timer = setInterval(flush, INTERVAL_MS);
  return {
    stop() {
      clearInterval(timer);
      pc.router.routeRtp = route;
    },
  };
}
