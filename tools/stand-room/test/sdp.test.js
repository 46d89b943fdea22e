import { test } from 'node:test';
import assert from 'node:assert/strict';
import { keepOfferedSectionsBundled, withoutReceivingSoundSources } from '../src/videoConnection.js';

test('an answer keeps a section the client stopped sending on bundled, and leaves the client\'s own rejections rejected', () => {
  const offer = ['v=0', 'm=application 9 UDP/DTLS/SCTP webrtc-datachannel', 'm=video 9 UDP/TLS/RTP/SAVPF 96', 'a=inactive', 'm=audio 0 UDP/TLS/RTP/SAVPF 111', 'a=inactive', 'm=audio 9 UDP/TLS/RTP/SAVPF 111', 'a=sendonly', ''].join('\r\n');
  const answer = ['v=0', 'm=application 9 UDP/DTLS/SCTP webrtc-datachannel', 'm=video 0 UDP/TLS/RTP/SAVPF 96', 'a=inactive', 'm=audio 0 UDP/TLS/RTP/SAVPF 111', 'a=inactive', 'm=audio 9 UDP/TLS/RTP/SAVPF 111', 'a=recvonly', ''].join('\r\n');
  const ports = (sdp) => [...sdp.matchAll(/^m=\S+ (\d+) /gm)].map((m) => m[1]);
  assert.deepEqual(ports(keepOfferedSectionsBundled(offer, answer)), ['9', '9', '0', '9']);
});

test('an answer names no source of the room\'s own in the sound sections the room only receives on', () => {
  const answer = ['v=0', 'm=audio 9 UDP/TLS/RTP/SAVPF 111', 'a=recvonly', 'a=ssrc:11 cname:room', 'm=video 9 UDP/TLS/RTP/SAVPF 96', 'a=recvonly', 'a=ssrc:21 cname:room', 'm=audio 9 UDP/TLS/RTP/SAVPF 111', 'a=sendonly', 'a=ssrc:31 cname:room', ''].join('\r\n');
  const sources = (sdp) => sdp.split(/\r\nm=/).map((section) => [...section.matchAll(/^a=ssrc:(\d+)/gm)].map((m) => m[1]));
  assert.deepEqual(sources(withoutReceivingSoundSources(answer)), [[], [], ['21'], ['31']]);
});
