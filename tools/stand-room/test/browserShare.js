// Chromium pages on the browser SDK around a page's own share: one publishes a moving canvas as its
// screen in two VP8 layers with a tone as its microphone and another as the screen's sound, one
// watches and can ask for a quality.
import { launchSdkBrowser, sdkPage } from './sdkBrowser.js';

/* global window, document */

export async function openShareBrowser() {
  const browser = await launchSdkBrowser();
  return {
    async sharer(url, token, toneHz, screenToneHz) {
      const page = await sdkPage(browser, 'share');
      await page.evaluate(async ({ url, token, toneHz, screenToneHz }) => {
        const { Room, Track, VideoPreset } = window.LivekitClient;
        const screen = window.paintedTrack((context, n) => {
          context.fillStyle = '#345';
          context.fillRect(0, 0, 1280, 720);
          context.fillStyle = '#fed';
          context.fillRect((n * 12) % 1200, 300, 80, 80);
        });
        const room = new Room({ dynacast: true, adaptiveStream: false });
        window.room = room;
        await room.connect(url, token);
        const publication = await room.localParticipant.publishTrack(screen, {
          source: Track.Source.ScreenShare,
          videoCodec: 'vp8',
          simulcast: true,
          screenShareEncoding: { maxBitrate: 1_500_000, maxFramerate: 30 },
          screenShareSimulcastLayers: [new VideoPreset(640, 360, 300_000, 15)],
        });
        window.layersSent = () => publication.track.sender.getParameters().encodings.map((e) => e.active);
        await window.publishTone(room, toneHz);
        await window.publishTone(room, screenToneHz, Track.Source.ScreenShareAudio);
      }, { url, token, toneHz, screenToneHz });
      return { layersSent: () => page.evaluate(() => window.layersSent()) };
    },
    async viewer(url, token) {
      const page = await sdkPage(browser, 'share');
      await page.evaluate(async ({ url, token }) => {
        const { Room, RoomEvent, Track } = window.LivekitClient;
        const room = new Room({ dynacast: false, adaptiveStream: false });
        window.picture = () => null;
        room.on(RoomEvent.TrackSubscribed, (track, publication) => {
          if (track.kind !== Track.Kind.Video) return;
          const element = track.attach();
          element.muted = true;
          document.body.append(element);
          window.picture = () => ({ width: element.videoWidth, frames: element.getVideoPlaybackQuality().totalVideoFrames });
          window.ask = (quality) => publication.setVideoQuality(quality);
        });
        await room.connect(url, token);
      }, { url, token });
      return {
        picture: () => page.evaluate(() => window.picture()),
        ask: (quality) => page.evaluate((q) => window.ask(window.LivekitClient.VideoQuality[q]), quality),
      };
    },
    close: () => browser.close(),
  };
}
