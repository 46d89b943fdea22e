// One peer connection of a participant with trickle ICE in both directions. Candidates wait until
// the description they belong to has been applied (remote) or sent (local).

export function createPeer({ target, send, pc, rewriteOffer = (sdp) => sdp, rewriteAnswer = (offer, answer) => answer, beforeAnswer = () => {}, onTrack, onDataChannel, onRemoteOffer, onFailure }) {
  let remoteApplied = false;
  let localSent = false;
  const remoteQueue = [];
  const localQueue = [];
  let offering = false;
  let offerId = 0;
  let offerWanted = false;
  let closed = false;

  const sendCandidate = (candidate) =>
    send('trickle', { candidateInit: JSON.stringify(candidate.toJSON ? candidate.toJSON() : candidate), target });
  pc.onicecandidate = ({ candidate }) => {
    if (!candidate || closed) return;
    if (localSent) sendCandidate(candidate);
    else localQueue.push(candidate);
  };
  pc.ontrack = (event) => onTrack?.(event);
  pc.ondatachannel = ({ channel }) => onDataChannel?.(channel);

  const localDescriptionSent = () => {
    localSent = true;
    localQueue.splice(0).forEach(sendCandidate);
  };
  const remoteDescriptionApplied = async () => {
    remoteApplied = true;
    for (const candidate of remoteQueue.splice(0)) await pc.addIceCandidate(candidate);
  };
  // The video stack takes a description without a media section, which no client sends.
  const apply = (description) => {
    if (typeof description.sdp !== 'string' || !/^m=/m.test(description.sdp)) throw new Error(`${description.type} without media sections`);
    return pc.setRemoteDescription(description);
  };
  const guard = (work) => async (...args) => {
    if (closed) return;
    try {
      await work(...args);
    } catch (error) {
      if (!closed) onFailure(error);
    }
  };

  const offer = guard(async () => {
    offering = true;
    offerWanted = false;
    const description = await pc.createOffer();
    await pc.setLocalDescription(description);
    offerId += 1;
    send('offer', { type: 'offer', sdp: rewriteOffer(pc.localDescription.sdp), id: offerId });
    localDescriptionSent();
  });

  return {
    pc,
    // An answer names the offer it answers, so that the client can tell a stale one.
    answerOffer: guard(async ({ type, sdp, id }) => {
      if (type !== 'offer') throw new Error(`expected an offer, got ${type}`);
      await apply({ type, sdp });
      await remoteDescriptionApplied();
      onRemoteOffer?.(sdp);
      beforeAnswer(pc);
      const answer = await pc.createAnswer();
      await pc.setLocalDescription(answer);
      send('answer', { type: 'answer', sdp: rewriteAnswer(sdp, pc.localDescription.sdp), id });
      localDescriptionSent();
    }),
    acceptAnswer: guard(async ({ type, sdp }) => {
      if (!offering || type !== 'answer') throw new Error('answer without an offer');
      await apply({ type, sdp });
      await remoteDescriptionApplied();
      offering = false;
      if (offerWanted) await offer();
    }),
    addCandidate: guard(async (init) => {
      if (remoteApplied) await pc.addIceCandidate(init);
      else remoteQueue.push(init);
    }),
    // The room changed what this connection sends: offer again, once the offer in flight is answered.
    renegotiate() {
      if (offering) offerWanted = true;
      else offer();
    },
    close() {
      closed = true;
      pc.close();
    },
  };
}
