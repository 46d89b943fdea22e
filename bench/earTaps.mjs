// The mouth-to-ear benchmark's taps, run in every page before its own scripts: each microphone
// capture the page is given and each audio track it hands to a WebRTC sender is read frame by frame,
// and each sound that starts after 200 ms of quiet is noted in the page's clock, by the rule of the
// native listener, at its first sample. A capture's frame is placed at its capture time, when the
// capture hands it on (the mouth); a sent track's frame at the moment it is read here, after the
// page's own processing (on the page's main thread: a busy page reads it a little late).
export function installEarTaps() {
  const LOUD = 1500 / 32768;
  const QUIET_FRAMES = 20;
  const SOUND = 0.01;
  const taps = { capture: [], sent: [] };
  window.__earTaps = taps;
  const tapped = new Map([
    [taps.capture, new WeakSet()],
    [taps.sent, new WeakSet()],
  ]);
  /** The time of the first sample above the room's noise, in the frame before or in this one. */
  const firstSound = (before, frame) => {
    for (const { samples, n, at, rate } of [before, frame]) {
      for (let i = 0; i < n; i += 1) if (Math.abs(samples[i]) > SOUND) return at + (1000 * i) / rate;
    }
    return frame.at;
  };
  const tap = (track, list, byCaptureTime) => {
    if (track?.kind !== 'audio' || tapped.get(list).has(track)) return;
    tapped.get(list).add(track);
    const reader = new MediaStreamTrackProcessor({ track }).readable.getReader();
    let quiet = 0;
    let before = { samples: new Float32Array(0), n: 0, at: 0, rate: 48000 };
    void (async () => {
      for (;;) {
        const { value, done } = await reader.read().catch(() => ({ done: true }));
        if (done) return;
        const readAt = performance.now();
        const n = value.numberOfFrames;
        const frame = { samples: new Float32Array(n), n, at: byCaptureTime ? value.timestamp / 1000 : readAt, rate: value.sampleRate };
        try {
          value.copyTo(frame.samples, { planeIndex: 0, format: 'f32-planar' });
        } finally {
          value.close();
        }
        let sum = 0;
        for (let i = 0; i < n; i += 1) sum += frame.samples[i] * frame.samples[i];
        if (Math.sqrt(sum / Math.max(1, n)) < LOUD) quiet += 1;
        else {
          if (quiet >= QUIET_FRAMES) list.push(firstSound(before, frame));
          quiet = 0;
        }
        before = frame;
      }
    })();
  };
  // The echo stage's raw capture is not what the page sends; with a fake microphone it plays the
  // sound from its own start, so its onsets are elsewhere.
  const raw = (audio) => typeof audio === 'object' && audio.echoCancellation === false && audio.noiseSuppression === false && audio.autoGainControl === false;
  const getUserMedia = MediaDevices.prototype.getUserMedia;
  MediaDevices.prototype.getUserMedia = async function (constraints) {
    const stream = await getUserMedia.call(this, constraints);
    if (!raw(constraints?.audio)) for (const track of stream.getAudioTracks()) tap(track, taps.capture, true);
    return stream;
  };
  // What the page's microphone worker was started with and last reported, for the read-out.
  const { postMessage } = Worker.prototype;
  const watched = new WeakSet();
  Worker.prototype.postMessage = function (message, ...rest) {
    if (message?.type === 'start') {
      taps.workerStart = Object.fromEntries(Object.entries(message).filter(([, value]) => value === null || ['string', 'number', 'boolean'].includes(typeof value) || (typeof value === 'object' && value.constructor === Object)));
      if (!watched.has(this)) {
        watched.add(this);
        this.addEventListener('message', ({ data }) => {
          if (data?.type === 'stats') taps.workerStats = data;
        });
      }
    }
    return postMessage.call(this, message, ...rest);
  };
  const { addTrack, addTransceiver } = RTCPeerConnection.prototype;
  RTCPeerConnection.prototype.addTrack = function (track, ...streams) {
    tap(track, taps.sent, false);
    return addTrack.call(this, track, ...streams);
  };
  RTCPeerConnection.prototype.addTransceiver = function (trackOrKind, init) {
    if (typeof trackOrKind !== 'string') tap(trackOrKind, taps.sent, false);
    return addTransceiver.call(this, trackOrKind, init);
  };
  const { replaceTrack } = RTCRtpSender.prototype;
  RTCRtpSender.prototype.replaceTrack = function (track) {
    tap(track, taps.sent, false);
    return replaceTrack.call(this, track);
  };
}
