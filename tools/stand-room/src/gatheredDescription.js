// A connection's own description on the audio stack, read once its candidates have gathered. The
// stack adds candidates to the description on its own thread, and the getter serialises it on ours:
// read while they still came, it once crashed the room.
export function gatheredDescription(pc) {
  return new Promise((done) => {
    const read = () => {
      if (pc.iceGatheringState !== 'complete') return false;
      done(pc.localDescription);
      return true;
    };
    if (!read()) pc.onicegatheringstatechange = () => void read();
  });
}
