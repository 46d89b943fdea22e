// A test participant on the browser SDK in Chromium: sends an oscillator tone and measures the
// dominant frequency of what it hears from each other participant.
import { launchSdkBrowser, sdkPage } from './sdkBrowser.js';

/* global window, document, AudioContext, MediaStream -- evaluated inside the page */

export async function joinBrowserPeer(url, token, toneHz) {
  const browser = await launchSdkBrowser();
  const page = await sdkPage(browser, 'peer');
  await page.evaluate(async ({ url, token, toneHz }) => {
    const { Room, RoomEvent } = window.LivekitClient;
    const audio = new AudioContext();
    const analysers = new Map();
    window.heardHz = (identity) => {
      const analyser = analysers.get(identity);
      if (!analyser) return null;
      const bins = new Float32Array(analyser.frequencyBinCount);
      analyser.getFloatFrequencyData(bins);
      let best = 0;
      for (let i = 1; i < bins.length; i += 1) if (bins[i] > bins[best]) best = i;
      return bins[best] > -70 ? Math.round((best * audio.sampleRate) / analyser.fftSize) : null;
    };
    const room = new Room();
    window.room = room;
    room.on(RoomEvent.TrackSubscribed, (track, _publication, participant) => {
      const analyser = audio.createAnalyser();
      analyser.fftSize = 8192;
      analysers.set(participant.identity, analyser);
      // Chromium feeds a remote stream to Web Audio only while a media element plays it too.
      const element = track.attach();
      element.muted = true;
      document.body.append(element);
      audio.createMediaStreamSource(new MediaStream([track.mediaStreamTrack])).connect(analyser);
    });
    await room.connect(url, token);
    await window.publishTone(room, toneHz);
  }, { url, token, toneHz });
  return {
    heardHz: (identity) => page.evaluate((who) => window.heardHz(who), identity),
    async close() {
      await page.evaluate(() => window.room.disconnect()).catch(() => {});
      await browser.close();
    },
  };
}
