// A test participant on the browser SDK in Chromium: sends an oscillator tone and measures the
// dominant frequency of what it hears from each other participant.
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

/* global window, document, AudioContext, MediaStream -- evaluated inside the page */

const SDK = fileURLToPath(new URL('../node_modules/livekit-client/dist/livekit-client.umd.js', import.meta.url));
const TONE = fileURLToPath(new URL('./pageTone.js', import.meta.url));
const ARGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--no-first-run',
  '--autoplay-policy=no-user-gesture-required',
  // The room cannot resolve the browser's mDNS names for its host candidates.
  '--disable-features=WebRtcHideLocalIpsWithMdns',
];

export async function joinBrowserPeer(url, token, toneHz) {
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ARGS });
  const page = await browser.newPage();
  await page.setContent('<!doctype html><title>peer</title>');
  await page.addScriptTag({ path: SDK });
  await page.addScriptTag({ path: TONE });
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
