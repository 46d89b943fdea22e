import { after, before, test } from 'node:test';
import { startRoomProcess } from './roomProcess.js';
import { tokenFor, until } from './admin.js';
import { publishCameraPage } from './cameraPublisher.js';

let room;
before(async () => {
  room = await startRoomProcess();
});
after(() => room.close());

const reported = (reports) => reports.length > 0 && reports.every((r) => [r.roundTripTime, r.jitter, r.packetsLost].every(Number.isFinite));

test('a publisher hears back from the room: reports of what arrived, a bandwidth that opens up, and its connection\'s quality', async () => {
  const page = await publishCameraPage(room.ws, await tokenFor(room, 'camera', 'studio'));
  try {
    await until('reports of both the sound and the picture', async () => {
      const { remote } = await page.sent();
      return reported(remote.audio) && reported(remote.video);
    }, 60000);
    // Without the room's transport-wide feedback the estimate stays near where it starts, at most 1 Mbit/s.
    await until('the bandwidth estimate to reach the three layers\' 2 Mbit/s', async () => (await page.sent()).available > 2_000_000, 60000);
    await until('the room to say how well it receives', async () => (await page.quality()) === 'excellent', 60000);
  } finally {
    await page.close();
  }
});
