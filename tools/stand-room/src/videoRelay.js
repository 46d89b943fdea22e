// A published share track: every RTP packet is counted and sent on to each subscriber's sender
// with only its SSRC and payload type changed to what that connection negotiated; a viewer's
// picture-loss or full-intra request goes back to the publisher as a picture-loss request.
import { inspectH264 } from './h264.js';

const PAYLOAD_FEEDBACK = 206;
const PLI = 1;
const FIR = 4;

export function createVideoRelay({ remote, receiver, settings }) {
  const counts = { packets: 0, keyFrames: 0, bytes: 0, spsSize: null, keyFrameRequests: 0 };
  const outs = new Set();
  let keyTimestamp = null;

  const received = remote.onReceiveRtp.subscribe((rtp) => {
    counts.packets += 1;
    counts.bytes += rtp.payload.length;
    const seen = inspectH264(rtp.payload);
    // One key frame spans many packets under one timestamp.
    if (seen.idr && rtp.header.timestamp !== keyTimestamp) {
      keyTimestamp = rtp.header.timestamp;
      counts.keyFrames += 1;
    }
    if (seen.spsSizes.length > 0) counts.spsSize = seen.spsSizes.at(-1);
    if (settings.faults.stallForwarding) return;
    for (const out of outs) if (out.enabled) send(out.sender, rtp);
  });

  const requestKeyFrame = () => {
    counts.keyFrameRequests += 1;
    receiver.sendRtcpPLI(remote.ssrc).catch(() => {});
  };

  return {
    counts,
    // A subscriber's sender; its record's `enabled` is read on every packet.
    add(out) {
      outs.add(out);
      out.feedback = out.sender.onRtcp.subscribe((packet) => {
        if (packet.type === PAYLOAD_FEEDBACK && (packet.feedback?.count === PLI || packet.feedback?.count === FIR)) requestKeyFrame();
      });
    },
    remove(out) {
      outs.delete(out);
      out.feedback?.unSubscribe();
    },
    close() {
      received.unSubscribe();
      [...outs].forEach((out) => this.remove(out));
    },
  };
}

// The packet as it came, with the publisher connection's header extensions left out: their ids mean
// other things on the subscriber's connection, whose sender writes its own.
function send(sender, rtp) {
  const copy = rtp.clone();
  copy.header.extensions = [];
  copy.header.extension = false;
  sender.sendRtp(copy).catch(() => {});
}
