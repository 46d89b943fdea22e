// Loaded into a test page beside livekit-client: a 1280×720 canvas that `paint(context, n)` draws
// anew 30 times a second, captured as a video track.
/* global window, document */
window.paintedTrack = (paint) => {
  const canvas = document.createElement('canvas');
  canvas.width = 1280;
  canvas.height = 720;
  const context = canvas.getContext('2d');
  let n = 0;
  setInterval(() => paint(context, (n += 1)), 33);
  return canvas.captureStream(30).getVideoTracks()[0];
};
