// A Chromium page on the browser SDK that publishes a busy canvas as its camera in three layers and
// a tone as its microphone, and reads what its publisher connection learns back from the room.
import { launchSdkBrowser, sdkPage } from './sdkBrowser.js';

/* global window */

export async function publishCameraPage(url, token) {
  const browser = await launchSdkBrowser();
  const page = await sdkPage(browser, 'camera');
  await page.evaluate(async ({ url, token }) => {
    const { Room, Track } = window.LivekitClient;
    // Many moving patches, so that the encoder has a full picture's worth to send.
    const camera = window.paintedTrack((context, n) => {
      for (let i = 0; i < 40; i += 1) {
        context.fillStyle = `hsl(${(n * 7 + i * 37) % 360}, 80%, 50%)`;
        context.fillRect((i * 97 + n * 13) % 1280, (i * 53 + n * 5) % 720, 120, 90);
      }
    });
    const room = new Room({ dynacast: false });
    window.room = room;
    await room.connect(url, token);
    await room.localParticipant.publishTrack(camera, { source: Track.Source.Camera, simulcast: true, videoEncoding: { maxBitrate: 1_700_000, maxFramerate: 30 } });
    await window.publishTone(room, 440);
  }, { url, token });
  return {
    /** The publisher connection's reports from the room by kind, and its bandwidth estimate. */
    sent: () =>
      page.evaluate(async () => {
        const stats = await window.room.engine.pcManager.publisher.getStats();
        const remote = { audio: [], video: [] };
        let available = null;
        stats.forEach((r) => {
          if (r.type === 'remote-inbound-rtp') remote[r.kind].push({ roundTripTime: r.roundTripTime, jitter: r.jitter, packetsLost: r.packetsLost });
          if (r.type === 'candidate-pair' && r.nominated && r.state === 'succeeded') available = r.availableOutgoingBitrate ?? null;
        });
        return { remote, available };
      }),
    quality: () => page.evaluate(() => window.room.localParticipant.connectionQuality),
    close: () => browser.close(),
  };
}
