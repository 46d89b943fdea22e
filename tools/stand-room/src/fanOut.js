// RTP packets of one track sent on to the senders of its subscribers on the video stack. A packet
// keeps its payload, sequence number and timestamp; the sender sets the SSRC and payload type its
// connection negotiated. The publisher connection's header extensions are left out: their ids mean
// other things on a subscriber's connection, whose sender writes its own.
export function sendOn(out, rtp) {
  const copy = rtp.clone();
  copy.header.extensions = [];
  copy.header.extension = false;
  out.sender.sendRtp(copy).catch(() => {});
}

export function createFanOut() {
  const outs = new Set();
  return {
    // A subscriber's record: its `sender`, and `enabled`, read on every packet.
    add: (out) => outs.add(out),
    remove: (out) => outs.delete(out),
    get outs() {
      return [...outs];
    },
    send(rtp) {
      for (const out of outs) if (out.enabled) sendOn(out, rtp);
    },
  };
}
