// A published share track: every RTP packet is counted and sent on to each subscriber; a viewer's
// picture-loss or full-intra request goes back to the publisher as a picture-loss request.
import { createFanOut } from './fanOut.js';
import { inspectH264 } from './h264.js';

const PAYLOAD_FEEDBACK = 206;
const PLI = 1;
const FIR = 4;

export function createVideoRelay({ remote, receiver, settings }) {
  const counts = { packets: 0, keyFrames: 0, bytes: 0, spsSize: null, keyFrameRequests: 0 };
  const fanOut = createFanOut();
  const feedback = new Map();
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
    if (!settings.faults.stallForwarding) fanOut.send(rtp);
  });

  const requestKeyFrame = () => {
    counts.keyFrameRequests += 1;
    receiver.sendRtcpPLI(remote.ssrc).catch(() => {});
  };

  const relay = {
    counts,
    add(out) {
      fanOut.add(out);
      const listening = out.sender.onRtcp.subscribe((packet) => {
        if (packet.type === PAYLOAD_FEEDBACK && [PLI, FIR].includes(packet.feedback?.count)) requestKeyFrame();
      });
      feedback.set(out, listening);
    },
    remove(out) {
      fanOut.remove(out);
      feedback.get(out)?.unSubscribe();
      feedback.delete(out);
    },
    close() {
      received.unSubscribe();
      fanOut.outs.forEach(relay.remove);
    },
  };
  return relay;
}
