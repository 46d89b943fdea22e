// A published video track: every RTP packet of each of its layers is counted, and each subscriber
// is sent one layer, the best that still arrives within what it asked for. A subscriber changes
// layer only at a key frame of the new one, asked of the publisher, with its sequence numbers and
// timestamps carried on from the old. A viewer's picture-loss or full-intra request goes back to
// the publisher for the layer it is sent. A publisher may ignore a request that follows its last
// one closely, so a layer someone waits on is asked again until its key frame comes.
import { sendOn } from './fanOut.js';
import { inspectH264 } from './h264.js';
import { chooseLayer } from './layers.js';
import { startsVp8KeyFrame } from './vp8.js';

const PAYLOAD_FEEDBACK = 206;
const PLI = 1;
const FIR = 4;
// A layer the publisher stopped sending for this long no longer counts as arriving.
const LAYER_GONE_MS = 1000;
// On a change of layer, the new layer's first frame follows the old's last by one 30 fps frame.
const FRAME_TICKS = 3000;
// A publisher's encoder ignores a request within about 300 ms of the last one it took; one this
// long after is heard.
const KEY_FRAME_RETRY_MS = 500;

const startsKeyFrame = (codec, payload) => (codec === 'VP8' ? startsVp8KeyFrame(payload) : inspectH264(payload).idr);

/**
 * `layers`: the track's incoming streams, each `{ remote, quality }`; `codecOf()` names the codec
 * the publisher's connection negotiated.
 */
export function createVideoRelay({ layers, receiver, settings, codecOf, now = Date.now }) {
  const counts = { packets: 0, keyFrames: 0, bytes: 0, spsSize: null, keyFrameRequests: 0 };
  const outs = new Set();
  const feedback = new Map();
  const streams = layers.map(({ remote, quality }) => ({ remote, quality, ssrc: remote.ssrc ?? null, lastAt: -Infinity, packets: 0, keyTimestamp: null, keyWanted: false, askedAt: -Infinity }));

  const live = () => streams.filter((s) => now() - s.lastAt <= LAYER_GONE_MS);
  const sendRequest = (stream) => {
    stream.askedAt = now();
    counts.keyFrameRequests += 1;
    receiver.sendRtcpPLI(stream.ssrc).catch(() => {});
  };
  // A stream whose SSRC is not known yet is asked at its first packet.
  const requestKeyFrame = (stream) => {
    if (!stream) return;
    stream.keyWanted = true;
    if (stream.ssrc !== null) sendRequest(stream);
  };
  // A subscriber's next layer is aimed at once, asked for until its key frame comes, and taken there.
  const ask = (out, target) => {
    if (!target || target === out.layer) {
      out.aimed = null;
      return;
    }
    if (target === out.aimed) return;
    out.aimed = target;
    requestKeyFrame(target);
  };

  const receive = (stream, rtp) => {
    counts.packets += 1;
    counts.bytes += rtp.payload.length;
    stream.packets += 1;
    stream.ssrc = rtp.header.ssrc;
    stream.lastAt = now();
    const codec = codecOf();
    const key = startsKeyFrame(codec, rtp.payload);
    // One key frame spans many packets under one timestamp.
    if (key && rtp.header.timestamp !== stream.keyTimestamp) {
      stream.keyTimestamp = rtp.header.timestamp;
      counts.keyFrames += 1;
    }
    if (key) stream.keyWanted = false;
    else if (stream.keyWanted && now() - stream.askedAt >= KEY_FRAME_RETRY_MS) sendRequest(stream);
    if (codec !== 'VP8') {
      const seen = inspectH264(rtp.payload);
      if (seen.spsSizes.length > 0) counts.spsSize = seen.spsSizes.at(-1);
    }
    if (settings.faults.stallForwarding) return;
    const arriving = live();
    for (const out of outs) {
      if (!out.enabled) continue;
      const target = chooseLayer(arriving, out.quality);
      if (out.layer !== stream) {
        if (stream !== target || !key) {
          ask(out, target);
          continue;
        }
        if (out.layer !== null) out.sender.replaceRTP({ sequenceNumber: (rtp.header.sequenceNumber - 1) & 0xffff, timestamp: (rtp.header.timestamp - FRAME_TICKS) >>> 0 });
        out.layer = stream;
        out.aimed = null;
      } else {
        ask(out, target);
      }
      sendOn(out, rtp);
    }
  };
  const received = streams.map((stream) => stream.remote.onReceiveRtp.subscribe((rtp) => receive(stream, rtp)));

  const relay = {
    counts,
    /** Packets per layer, lowest first. */
    layers: () => [...streams].sort((a, b) => a.quality - b.quality).map((s) => ({ quality: s.quality, packets: s.packets })),
    /** `out`: a subscriber's `sender`, `enabled` and the `quality` it wants. */
    add(out) {
      Object.assign(out, { layer: null, aimed: null });
      outs.add(out);
      ask(out, chooseLayer(live(), out.quality));
      const listening = out.sender.onRtcp.subscribe((packet) => {
        if (packet.type === PAYLOAD_FEEDBACK && [PLI, FIR].includes(packet.feedback?.count)) requestKeyFrame(out.aimed ?? out.layer ?? chooseLayer(streams, out.quality));
      });
      feedback.set(out, listening);
    },
    want(out, quality) {
      out.quality = quality;
      ask(out, chooseLayer(live(), quality));
    },
    /** The quality of the layer a subscriber is sent now, or null. */
    layerOf: (out) => out.layer?.quality ?? null,
    remove(out) {
      outs.delete(out);
      feedback.get(out)?.unSubscribe();
      feedback.delete(out);
    },
    close() {
      received.forEach((r) => r.unSubscribe());
      [...outs].forEach(relay.remove);
    },
  };
  return relay;
}
