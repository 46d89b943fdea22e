import 'fake-indexeddb/auto';
import { beforeEach, describe, expect, it } from 'vitest';
import { DB_NAME, deleteOwnBackground, listOwnBackgrounds, NOT_WEBP, readOwnBackground, saveOwnBackground, SIX_ALREADY, subscribeOwnBackgrounds } from './ownBackgrounds';

const webp = (bytes = 1000) => new Blob([new Uint8Array(bytes)], { type: 'image/webp' });
const ALICE = '76561198000000001';
const BORIS = '76561198000000002';

beforeEach(
  () =>
    new Promise<void>((done) => {
      const request = indexedDB.deleteDatabase(DB_NAME);
      request.onsuccess = () => done();
    }),
);

describe('own backgrounds on the device', () => {
  it('keeps each account its own, oldest first', async () => {
    await saveOwnBackground(ALICE, webp(), 'b', 2);
    await saveOwnBackground(ALICE, webp(), 'a', 1);
    await saveOwnBackground(BORIS, webp(), 'c', 3);
    expect((await listOwnBackgrounds(ALICE)).map((record) => record.id)).toEqual(['a', 'b']);
    await expect(readOwnBackground(BORIS, 'a')).rejects.toMatchObject({ name: 'CameraBackgroundMissing' });
  });

  it('refuses a seventh and stores nothing of it', async () => {
    for (let i = 0; i < 6; i += 1) await saveOwnBackground(ALICE, webp(), `own-${i}`, i);
    await expect(saveOwnBackground(ALICE, webp(), 'own-6', 6)).rejects.toThrow(SIX_ALREADY);
    expect(await listOwnBackgrounds(ALICE)).toHaveLength(6);
    // Putting one back under its own id is no seventh.
    await saveOwnBackground(ALICE, webp(), 'own-2', 9);
    expect(await listOwnBackgrounds(BORIS)).toEqual([]);
  });

  it.each([
    ['a PNG', new Blob([new Uint8Array(10)], { type: 'image/png' })],
    ['a WebP over 300 KiB', webp(300 * 1024 + 1)],
    ['an empty WebP', webp(0)],
  ])('takes no %s', async (_name, blob) => {
    await expect(saveOwnBackground(ALICE, blob, 'x')).rejects.toThrow(NOT_WEBP);
    expect(await listOwnBackgrounds(ALICE)).toEqual([]);
  });

  it("does not take over another account's id, nor delete its picture", async () => {
    await saveOwnBackground(BORIS, webp(), 'same');
    await expect(saveOwnBackground(ALICE, webp(), 'same')).rejects.toMatchObject({ name: 'CameraBackgroundMissing' });
    await deleteOwnBackground(ALICE, 'same');
    expect((await listOwnBackgrounds(BORIS)).map((record) => record.id)).toEqual(['same']);
  });

  it('tells the subscribers of each change', async () => {
    let told = 0;
    const stop = subscribeOwnBackgrounds(() => (told += 1));
    await saveOwnBackground(ALICE, webp(), 'a');
    await deleteOwnBackground(ALICE, 'a');
    stop();
    await saveOwnBackground(ALICE, webp(), 'b');
    expect(told).toBe(2);
    await expect(readOwnBackground(ALICE, 'a')).rejects.toMatchObject({ name: 'CameraBackgroundMissing' });
  });
});
