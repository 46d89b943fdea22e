// A track's audio toward subscribers on the video stack, which sends packets and does not encode:
// the audio stack encodes the track once into a connection inside the room, whose far end, on the
// video stack, hands over the Opus packets to send on.
import wrtc from '@roamhq/wrtc';
import { createFanOut } from './fanOut.js';
import { gatheredDescription } from './gatheredDescription.js';
import { newVideoConnection } from './videoConnection.js';

const { RTCAudioSource } = wrtc.nonstandard;

export function createAudioRelay() {
  const source = new RTCAudioSource();
  const media = source.createTrack();
  const encoder = new wrtc.RTCPeerConnection({ iceServers: [] });
  const packets = newVideoConnection();
  const fanOut = createFanOut();
  let closed = false;

  encoder.addTransceiver(media, { direction: 'sendonly' });
  encoder.onicecandidate = ({ candidate }) => {
    if (candidate && !closed) packets.addIceCandidate(candidate.toJSON()).catch(() => {});
  };
  packets.onTrack.subscribe((track) => track.onReceiveRtp.subscribe((rtp) => fanOut.send(rtp)));
  (async () => {
    await encoder.setLocalDescription(await encoder.createOffer());
    await packets.setRemoteDescription({ type: 'offer', sdp: (await gatheredDescription(encoder)).sdp });
    await packets.setLocalDescription(await packets.createAnswer());
    await encoder.setRemoteDescription({ type: 'answer', sdp: packets.localDescription.sdp });
  })().catch(() => {});

  return {
    push(frame) {
      try {
        source.onData(frame);
      } catch {
        // A frame of a shape the encoder refuses is dropped, not fatal.
      }
    },
    add: fanOut.add,
    remove: fanOut.remove,
    close() {
      closed = true;
      media.stop();
      encoder.close();
      packets.close();
    },
  };
}
