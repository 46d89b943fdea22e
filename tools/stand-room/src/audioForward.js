// A client's audio track toward its subscribers as a media server sends it: the publisher's Opus
// packets passed on unchanged, with no jitter buffer, decode or new encode on the way, so the room
// adds no delay of its own. The room's faults and delays act on the packets.
import { createFanOut } from './fanOut.js';

export function createAudioForward(remote, settings) {
  const fanOut = createFanOut();
  let arrived = 0;
  const received = remote.onReceiveRtp.subscribe((rtp) => {
    if (settings.faults.stallForwarding) return;
    // A choppy line: every nth packet never reaches the subscribers.
    arrived += 1;
    if (settings.faults.dropEveryNth > 0 && arrived % settings.faults.dropEveryNth === 0) return;
    if (settings.delays.forwardMs > 0) setTimeout(() => fanOut.send(rtp), settings.delays.forwardMs);
    else fanOut.send(rtp);
  });
  return {
    add: fanOut.add,
    remove: fanOut.remove,
    close() {
      received.unSubscribe();
    },
  };
}
