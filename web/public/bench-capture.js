// The fake microphone's capture: the browser's own processing under the given switches, recorded
// raw by the "aec-recorder" worklet from the moment it is connected (settle plus record).
import { SR } from '/speech-signal.js';
import { sleep } from '/bench-text.js';

/**
 * `farEnd`, when given, starts a sound before the wait and returns a function that stops it and
 * tells how many seconds it played.
 */
export async function capture({ echoCancellation, noiseSuppression, autoGainControl }, { settleMs, recordMs, farEnd }) {
  const stream = await navigator.mediaDevices.getUserMedia({
    audio: { echoCancellation, noiseSuppression, autoGainControl, channelCount: 1, sampleRate: 48000 },
  });
  const context = new AudioContext({ sampleRate: SR, latencyHint: 'interactive' });
  try {
    await context.audioWorklet.addModule('/aec-recorder-worklet.js');
    await context.resume();
    const recorder = new AudioWorkletNode(context, 'aec-recorder', { numberOfInputs: 1, numberOfOutputs: 1, channelCount: 1 });
    const sink = context.createGain();
    sink.gain.value = 0;
    context.createMediaStreamSource(stream).connect(recorder).connect(sink).connect(context.destination);
    const stopFarEnd = farEnd ? await farEnd() : null;
    await sleep(settleMs + recordMs);
    const data = new Promise((resolve) => {
      recorder.port.onmessage = (event) => {
        if (event.data?.type === 'DATA') resolve(event.data);
      };
    });
    recorder.port.postMessage({ type: 'FLUSH' });
    const { samples, channels } = await data;
    const farPlayedS = stopFarEnd ? stopFarEnd() : null;
    return { samples, channels, settings: stream.getAudioTracks()[0]?.getSettings() ?? {}, farPlayedS };
  } finally {
    for (const track of stream.getTracks()) track.stop();
    await context.close();
  }
}
