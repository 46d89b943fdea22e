import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startRoomProcess } from './roomProcess.js';
import { admin, tokenFor, until } from './admin.js';
import { openShareBrowser } from './browserShare.js';

let room;
let browser;
before(async () => {
  room = await startRoomProcess();
  browser = await openShareBrowser();
});
after(async () => {
  await browser.close();
  await room.close();
});

const participant = async (identity) => (await admin(room, 'state')).rooms.find((r) => r.name === 'studio')?.participants.find((p) => p.identity === identity);
const showing = { attributes: { vleg: '1' } };

test('a page\'s VP8 screen reaches a viewer in the layer it asks for, and the sharer sends only the layers wanted', async () => {
  const sharer = await browser.sharer(room.ws, await tokenFor(room, 'masha', 'studio', showing), 600, 1500);
  const screenOf = async () => (await participant('masha'))?.tracks.find((t) => t.source === 'screen_share');
  // The page's microphone and the screen's sound on the same connection are each heard by the room.
  const hears = async (source, hz) => {
    const track = (await participant('masha'))?.tracks.find((t) => t.source === source);
    return typeof track?.dominantHz === 'number' && Math.abs(track.dominantHz - hz) <= 15;
  };
  await until('the sharer\'s tone', () => hears('microphone', 600), 30000);
  await until('the screen\'s tone', () => hears('screen_share_audio', 1500), 30000);
  const first = await until('both layers', async () => ((await screenOf())?.layers.every((l) => l.packets > 0) ? screenOf() : null), 30000);
  assert.deepEqual([first.codec, first.layers.map((l) => [l.quality, l.width, l.height])], ['VP8', [['low', 640, 360], ['medium', 1280, 720]]]);

  const viewer = await browser.viewer(room.ws, await tokenFor(room, 'nina', 'studio', showing));
  const subscription = async () => (await participant('nina'))?.subscriptions.find((s) => s.trackSid === first.sid);
  await until('the full picture', async () => (await viewer.picture())?.width === 1280 && (await viewer.picture()).frames > 5, 30000);
  assert.deepEqual(await sharer.layersSent(), [true, true]);
  assert.deepEqual([(await subscription()).quality, (await subscription()).layer], ['high', 'medium']);

  await viewer.ask('LOW');
  await until('the low layer in the room\'s state', async () => (await subscription())?.layer === 'low', 20000);
  await until('the low picture', async () => (await viewer.picture())?.width === 640, 20000);
  await until('only the low layer sent', async () => (await sharer.layersSent()).join() === 'true,false', 20000);
});
