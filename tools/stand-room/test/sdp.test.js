import { test } from 'node:test';
import assert from 'node:assert/strict';
import { keepOfferedSectionsBundled } from '../src/videoConnection.js';

test('an answer keeps a section the client stopped sending on bundled, and leaves the client\'s own rejections rejected', () => {
  const offer = ['v=0', 'm=application 9 UDP/DTLS/SCTP webrtc-datachannel', 'm=video 9 UDP/TLS/RTP/SAVPF 96', 'a=inactive', 'm=audio 0 UDP/TLS/RTP/SAVPF 111', 'a=inactive', 'm=audio 9 UDP/TLS/RTP/SAVPF 111', 'a=sendonly', ''].join('\r\n');
  const answer = ['v=0', 'm=application 9 UDP/DTLS/SCTP webrtc-datachannel', 'm=video 0 UDP/TLS/RTP/SAVPF 96', 'a=inactive', 'm=audio 0 UDP/TLS/RTP/SAVPF 111', 'a=inactive', 'm=audio 9 UDP/TLS/RTP/SAVPF 111', 'a=recvonly', ''].join('\r\n');
  const ports = (sdp) => [...sdp.matchAll(/^m=\S+ (\d+) /gm)].map((m) => m[1]);
  assert.deepEqual(ports(keepOfferedSectionsBundled(offer, answer)), ['9', '9', '0', '9']);
});
