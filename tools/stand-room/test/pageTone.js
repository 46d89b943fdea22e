// Loaded into a test page beside livekit-client: publishes an oscillator's tone as the microphone,
// or as another audio source.
/* global window, AudioContext */
window.publishTone = async (room, hz, source = window.LivekitClient.Track.Source.Microphone) => {
  const audio = new AudioContext();
  const oscillator = audio.createOscillator();
  oscillator.frequency.value = hz;
  const out = audio.createMediaStreamDestination();
  oscillator.connect(out);
  oscillator.start();
  await room.localParticipant.publishTrack(out.stream.getAudioTracks()[0], { source, name: source });
};
