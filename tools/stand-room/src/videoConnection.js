// The WebRTC stack of the connections that carry a share: werift hands over each RTP packet as it
// arrives and sends packets on as they are, which the audio stack cannot. Video is VP8, as a page's
// share in the browser is, or H.264, as a share leg's is, in simulcast layers named by rid; audio on
// these connections is Opus.
import { RTCPeerConnection, useH264, useNACK, useOPUS, usePLI, useRepairedRtpStreamId, useSdesMid, useSdesRTPStreamId, useTransportWideCC, useTWCC, useVP8 } from 'werift';

// Transport-wide feedback lets a publisher's own bandwidth estimate follow the line.
const rtcpFeedback = [useNACK(), usePLI(), { type: 'ccm', parameter: 'fir' }, useTWCC()];

export const newVideoConnection = () =>
  keepStoppedSections(
    new RTCPeerConnection({
      iceServers: [],
      // Loopback too: the room and its clients share one machine, which may have no other address.
      iceAdditionalHostAddresses: ['127.0.0.1'],
      codecs: { video: [useVP8({ rtcpFeedback }), useH264({ rtcpFeedback })], audio: [useOPUS()] },
      headerExtensions: { video: [useSdesMid(), useSdesRTPStreamId(), useRepairedRtpStreamId(), useTransportWideCC()], audio: [useSdesMid()] },
    }),
  );

// The stack lets a new section of a remote offer take over the transceiver of a section the client
// stopped sending on, and the stopped section's mid then has none to answer with (a microphone
// published again after it was taken out). Marked as used, every offered section keeps its own.
function keepStoppedSections(pc) {
  const apply = pc.setRemoteDescription.bind(pc);
  pc.setRemoteDescription = (description) => {
    if (description.type === 'offer') for (const t of pc.getTransceivers()) t.usedForSender = true;
    return apply(description);
  };
  return pc;
}

/** A subscription's section offers only the codec its track arrives in, so that its packets pass unchanged. */
export function offerOnly(pc, transceiver, mimeType) {
  const codecs = pc.config.codecs[transceiver.kind].filter((c) => c.mimeType.toLowerCase() === mimeType.toLowerCase());
  if (codecs.length > 0) transceiver.codecs = codecs;
}

// The client's publisher connection offers sections for receiving that nothing is sent on. The
// stack would answer them inactive with port 0, rejecting them, and a rejected first section takes
// the bundle down with it; answered as sending, they stay in the bundle and carry nothing.
export function answerUnusedAsSending(pc) {
  for (const t of pc.getTransceivers()) if (t.offerDirection === 'sendonly' && t.direction === 'recvonly') t.setDirection('sendonly');
}

// A dropped subscription's section goes out inactive with port 0, which rejects it; when it is the
// offer's first section, the client's bundle goes down with it. Port 9 keeps it inactive but bundled.
export const keepDroppedSectionsBundled = (sdp) => sdp.replace(/^m=(audio|video) 0 /gm, 'm=$1 9 ');

// A section the client stopped sending on comes inactive but bundled; the stack answers it with
// port 0, rejecting it, and the client then refuses the whole answer for a bundle it never offered.
export function keepOfferedSectionsBundled(offer, answer) {
  const offeredPorts = [...offer.matchAll(/^m=\S+ (\d+) /gm)].map((m) => m[1]);
  let index = -1;
  return answer.replace(/^m=(\S+) (\d+) /gm, (line, kind, port) => {
    index += 1;
    return port === '0' && offeredPorts[index] !== undefined && offeredPorts[index] !== '0' ? `m=${kind} 9 ` : line;
  });
}

// In the sound sections it only receives on, the stack names a source of its own that reports as
// sending; a client of the native stack then counts an inbound sound without a track there, next
// to the ones it hears. Video sections keep it: their publisher reads the room's feedback by it.
export const withoutReceivingSoundSources = (answer) =>
  answer
    .split(/(?=\r?\nm=)/)
    .map((section) => (/^(\r?\n)?m=audio /.test(section) && /^a=recvonly\s*$/m.test(section) ? section.replace(/\r?\na=ssrc(-group)?:[^\r\n]*/g, '') : section))
    .join('');
