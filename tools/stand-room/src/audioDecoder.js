// A track's audio that arrived on the video stack, which does not decode: its Opus packets are sent
// through a connection inside the room to the audio stack, whose sink hands over the decoded frames
// as it does for the audio stack's own tracks (`ondata`, `stop`).
import wrtc from '@roamhq/wrtc';
import { sendOn } from './fanOut.js';
import { gatheredDescription } from './gatheredDescription.js';
import { newVideoConnection } from './videoConnection.js';

const { RTCAudioSink } = wrtc.nonstandard;

export function createAudioDecoder(remote) {
  const packets = newVideoConnection();
  const decoder = new wrtc.RTCPeerConnection({ iceServers: [] });
  const out = { sender: packets.addTransceiver('audio', { direction: 'sendonly' }).sender };
  let sink = null;
  let closed = false;

  const decoded = {
    ondata: null,
    stop() {
      closed = true;
      received.unSubscribe();
      sink?.stop();
      packets.close();
      decoder.close();
    },
  };
  const received = remote.onReceiveRtp.subscribe((rtp) => sendOn(out, rtp));
  decoder.ontrack = ({ track }) => {
    if (closed) return;
    sink = new RTCAudioSink(track);
    sink.ondata = (frame) => decoded.ondata?.(frame);
  };
  decoder.onicecandidate = ({ candidate }) => {
    if (candidate && !closed) packets.addIceCandidate(candidate.toJSON()).catch(() => {});
  };
  (async () => {
    await packets.setLocalDescription(await packets.createOffer());
    await decoder.setRemoteDescription({ type: 'offer', sdp: packets.localDescription.sdp });
    await decoder.setLocalDescription(await decoder.createAnswer());
    await packets.setRemoteDescription({ type: 'answer', sdp: (await gatheredDescription(decoder)).sdp });
  })().catch(() => {});
  return decoded;
}
