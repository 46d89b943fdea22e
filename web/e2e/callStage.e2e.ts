// The call stage of a direct conversation on the page's own engine, with two virtual people of the
// local media room: their tiles, the speaking mark that follows the room's speakers, mute marks,
// the big tile, the controls dock and its quick audio menu, and rosters the frame check refuses.
import { createHash } from 'node:crypto';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { control, signedInAgain, useHarness } from './harness';
import { pcmWav } from '../../tools/sfx/pcmWav.mjs';
import { roomAdmin, roomParticipant, startStandRoom, type StandRoom } from './standRoom';

const ALICE = '76561198000000001';
const BORIS = '76561198000000002';
const EVE = '76561198000000003';
// The conversation as the service opens it afresh (its id is a hash of the pair).
const DM = `dm${createHash('sha256').update(`${ALICE}:${BORIS}`).digest('hex').slice(0, 17)}`;
const ROOM = `dm_${DM}`;
const SHOTS = resolve(__dirname, '../../build/shots');

const scratch = await mkdtemp(join(tmpdir(), 'quorin-stage-'));
const WAV = join(scratch, 'a440.wav');
await writeFile(WAV, pcmWav(48_000, 480_000, (i) => Math.sin((2 * Math.PI * 440 * i) / 48_000) * 0.4 * 32767));

const h = useHarness(['--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream', `--use-file-for-fake-audio-capture=${WAV}`, '--autoplay-policy=no-user-gesture-required']);
let room: StandRoom;
const tracks = new Map<string, string>();

beforeAll(async () => {
  room = await startStandRoom();
});
afterAll(async () => {
  room?.process.kill();
  await rm(scratch, { recursive: true, force: true });
});

type Handle = { __quoval: { voice: { useVoice: { getState(): Record<string, unknown> & { join(id: string, name: string, kind: string): Promise<void> } } } } };
const connected = () => h.page.evaluate(() => (window as unknown as Handle).__quoval.voice.useVoice.getState().connected === true);

const person = (id: string, name: string, extra: Record<string, unknown> = {}) => ({ id, name, avatar: null, muted: false, deafened: false, ...extra });
const ROSTER = [person(ALICE, 'Алиса'), person(BORIS, 'Борис'), person(EVE, 'Ева')];
const pushRoster = (d: Record<string, unknown>) => control(h.service, 'gateway/push', { frame: { t: 'voice:state', d: { channelId: DM, ...d } } });
const serverMute = (identity: string, muted: boolean) => roomAdmin(room, '/mute', { room: ROOM, identity, trackSid: tracks.get(identity), muted });

const stage = () => h.page.locator('.call-stage');
const tile = (identity: string) => stage().locator(`.call-tile[data-identity="${identity}"]`);
const speakingIds = () => stage().locator('.call-tile[data-speaking]').evaluateAll((tiles) => tiles.map((element) => element.getAttribute('data-identity')));

/** Signed in, in the conversation with Boris, joined to its call alone. */
async function joinAlone(storage: Record<string, string> = {}): Promise<void> {
  await signedInAgain(h);
  await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
  await control(h.service, 'seed', {});
  await control(h.service, 'config', { voiceRoom: { url: room.ws, apiKey: room.apiKey, apiSecret: room.apiSecret }, voiceDtx: false });
  await h.page.evaluate((values) => Object.entries(values).forEach(([key, value]) => localStorage.setItem(key, value)), storage);
  const opened = await h.page.evaluate((other) => fetch('/api/dms', { method: 'POST', credentials: 'include', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ steamId64: other }) }).then((response) => response.json() as Promise<{ id: string }>), BORIS);
  expect(opened.id).toBe(DM);
  await h.page.goto(`${h.service.origin}/channels/@me/${DM}`);
  await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
  await h.page.evaluate((id) => void (window as unknown as Handle).__quoval.voice.useVoice.getState().join(id, 'Борис', 'dm'), DM);
  await expect.poll(connected, { timeout: 30_000 }).toBe(true);
}

/** Boris and Eve arrive: the room hears their tones and the service lists them. */
async function bothArrive(): Promise<void> {
  for (const [identity, toneHz] of [[BORIS, 700], [EVE, 1000]] as const) {
    const { trackSid } = await roomAdmin<{ trackSid: string }>(room, '/virtual', { room: ROOM, identity, toneHz });
    tracks.set(identity, trackSid);
  }
  await pushRoster({ users: ROSTER });
  await expect.poll(() => stage().locator('.call-tile').count()).toBe(3);
}

beforeEach(async () => {
  await h.page.setViewportSize({ width: 1280, height: 800 });
});

describe('the call stage of a conversation', () => {
  it('waits alone, shows the people with speaking and mute marks from the room, and refuses malformed rosters', async () => {
    await joinAlone();
    // The first one in rings Boris: the head names him for the ring's half minute. Its waiting
    // status shows only until the service's answer lands, too briefly to wait for.
    await expect.poll(() => stage().locator('h2').textContent()).toBe('Звоним: Борис');
    await expect.poll(() => tile(ALICE).locator('.call-tile-label').textContent()).toBe('Алиса (вы)');

    await bothArrive();
    await expect.poll(() => stage().locator('h2').textContent()).toBe('Звонок');
    await expect.poll(speakingIds, { timeout: 20_000 }).toEqual(expect.arrayContaining([BORIS, EVE]));

    // The room stops hearing Eve: her mark goes, her mute mark comes, Boris keeps his.
    await serverMute(EVE, true);
    await expect.poll(() => tile(EVE).locator('.call-mute').getAttribute('aria-label')).toBe('Микрофон выключен');
    await expect.poll(async () => (await roomAdmin<{ rooms: { name: string; activeSpeakers: string[] }[] }>(room, '/state')).rooms.find((entry) => entry.name === ROOM)?.activeSpeakers.length, { timeout: 20_000 }).toBe(2);
    await expect.poll(speakingIds, { timeout: 20_000 }).not.toContain(EVE);
    expect(await speakingIds()).toContain(BORIS);
    expect(await tile(BORIS).locator('.call-mute').count()).toBe(0);
    await mkdir(SHOTS, { recursive: true });
    for (const theme of ['ash', 'light']) {
      await h.page.evaluate((value) => document.documentElement.setAttribute('data-тема', value), theme);
      await h.page.screenshot({ path: `${SHOTS}/call-stage-${theme}.png` });
      await h.page.locator('.voice-bar').screenshot({ path: `${SHOTS}/voice-bar-${theme}.png` });
    }

    // A server-side mute from the roster shows too.
    await pushRoster({ upd: [{ id: BORIS, muted: true }] });
    await expect.poll(() => tile(BORIS).locator('.call-mute').count()).toBe(1);
    await pushRoster({ upd: [{ id: BORIS, muted: false }] });
    await expect.poll(() => tile(BORIS).locator('.call-mute').count()).toBe(0);

    const names = () => stage().locator('.call-tile-label').allTextContents();
    const before = await names();
    for (const d of [
      { users: [person(BORIS, 'Борис'), { name: 'без номера' }] },
      { users: [person(BORIS, 'Борис', { muted: 'да' })] },
      { users: 'Борис' },
      { users: Array.from({ length: 501 }, (_, index) => person(`7656119900000${String(index).padStart(4, '0')}`, `Гость ${index}`)) },
    ]) {
      await pushRoster(d);
    }
    // A sound roster after them lands, so the refused ones had their turn.
    await pushRoster({ upd: [{ id: EVE, deafened: true }] });
    await expect.poll(() => tile(EVE).locator('.call-mute').getAttribute('aria-label')).toBe('Звук выключен');
    expect(await names()).toEqual(before);
    expect(await h.page.locator('.voice-bar').getAttribute('data-q')).not.toBe('wait');
  });

  it('keeps the big tile with a speaker who goes on talking and hands it over once they fall silent', async () => {
    await joinAlone({ quoval_call_speaker: '1' });
    await bothArrive();
    await serverMute(EVE, true);
    // The stage picks its first big tile from whom it hears on expanding: Boris alone, once the page
    // hears him and no longer hears Eve.
    await expect.poll(() => tile(EVE).locator('.call-mute').getAttribute('aria-label')).toBe('Микрофон выключен');
    await expect.poll(async () => (await speakingIds()).filter((id) => id !== ALICE), { timeout: 20_000 }).toEqual([BORIS]);
    await stage().getByRole('button', { name: 'Развернуть звонок в окне' }).click();
    const big = () => h.page.locator('.call-speaker').getAttribute('data-identity');
    await expect.poll(big).toBe(BORIS);

    // Eve talks while Boris does not pause: the tile stays his.
    await serverMute(EVE, false);
    await expect.poll(speakingIds, { timeout: 20_000 }).toContain(EVE);
    for (let check = 0; check < 4; check += 1) {
      expect(await big()).toBe(BORIS);
      await h.page.waitForTimeout(500);
    }
    await mkdir(SHOTS, { recursive: true });
    await h.page.screenshot({ path: `${SHOTS}/call-stage-expanded.png` });

    // Boris falls silent: after his pause Eve takes it.
    await serverMute(BORIS, true);
    await expect.poll(big, { timeout: 20_000 }).toBe(EVE);
  });

  it('goes full screen from its head, expands into it, and leaves it with the collapse; camera tiles and the focused camera as the browser draws them', async () => {
    await joinAlone();
    await bothArrive();
    await serverMute(BORIS, true);
    await serverMute(EVE, true);
    await stage().getByRole('button', { name: 'На весь монитор' }).click();
    await expect.poll(() => h.page.evaluate(() => document.fullscreenElement !== null)).toBe(true);
    await expect.poll(() => stage().getAttribute('data-expanded')).toBe('');
    await stage().getByRole('button', { name: 'Свернуть звонок' }).click();
    await expect.poll(() => h.page.evaluate(() => document.fullscreenElement === null)).toBe(true);
    expect(await stage().getAttribute('data-expanded')).toBeNull();

    // Pictures for the eye: cameras from canvases in the people's records, compact and expanded.
    const feedCameras = () =>
      h.page.evaluate((ids) => {
        const voice = (window as unknown as Handle).__quoval.voice.useVoice as unknown as { getState(): { participants: Record<string, unknown>[] }; setState(update: object): void };
        const picture = (hue: number) => {
          const canvas = Object.assign(document.createElement('canvas'), { width: 640, height: 360 });
          const context = canvas.getContext('2d')!;
          const paint = () => {
            context.fillStyle = `hsl(${hue} 45% 35%)`;
            context.fillRect(0, 0, 640, 360);
            context.fillStyle = `hsl(${hue} 60% 70%)`;
            context.beginPath();
            context.arc(320, 200, 90, 0, Math.PI * 2);
            context.fill();
          };
          paint();
          setInterval(paint, 200);
          return canvas.captureStream(5);
        };
        const pictures = new Map(ids.map((id, index) => [id, picture(index * 120 + 30)]));
        // The engine rewrites the records at each change; the pictures go back in after it.
        const feed = () => {
          const participants = voice.getState().participants;
          if (participants.every((one) => !pictures.has(one.identity as string) || one.cam)) return;
          voice.setState({ participants: participants.map((one) => (pictures.has(one.identity as string) ? { ...one, camOn: true, cam: pictures.get(one.identity as string) } : one)) });
        };
        (voice as unknown as { subscribe(listener: () => void): void }).subscribe(feed);
        feed();
      }, [BORIS, EVE]);
    await feedCameras();
    await expect.poll(() => stage().locator('.call-tile[data-cam]').count()).toBe(2);
    await mkdir(SHOTS, { recursive: true });
    for (const theme of ['ash', 'light']) {
      await h.page.evaluate((value) => document.documentElement.setAttribute('data-тема', value), theme);
      await h.page.screenshot({ path: `${SHOTS}/call-stage-cams-${theme}.png` });
    }
    await tile(BORIS).dblclick();
    await h.page.locator('.call-focus').waitFor();
    await h.page.mouse.move(640, 300);
    await h.page.mouse.wheel(0, -300);
    await h.page.screenshot({ path: `${SHOTS}/call-stage-focus.png` });
    await h.page.keyboard.press('Escape');
    await h.page.setViewportSize({ width: 600, height: 900 });
    await h.page.screenshot({ path: `${SHOTS}/call-stage-cams-narrow-expanded.png` });
  }, 120_000);

  it('moves "settings" into the more menu on a narrow window and back on a wide one, and switches the microphone the room hears', async () => {
    await joinAlone();
    const dockSettings = () => stage().locator('.call-pods [data-ctl="settings"]').count();
    await expect.poll(dockSettings).toBe(1);
    // A dock of 338 px with "settings", 292 px without: it leaves under a 16 px gap each side, and
    // comes back only when the gap less half a step (66 px) is at least 32 px.
    await h.page.setViewportSize({ width: 400, height: 800 });
    // On a phone-size window the call's own dock covers the page; folded, the stage is in reach.
    await h.page.locator('.mc-dock').getByRole('button', { name: 'Свернуть звонок' }).click();
    await expect.poll(dockSettings).toBe(0);
    await h.page.setViewportSize({ width: 440, height: 800 });
    await h.page.waitForTimeout(1000);
    expect(await dockSettings()).toBe(0);
    await stage().getByRole('button', { name: 'Другие настройки' }).click();
    await h.page.getByRole('menuitem', { name: 'Настройки звука' }).waitFor();
    await h.page.keyboard.press('Escape');
    await h.page.setViewportSize({ width: 500, height: 800 });
    await expect.poll(dockSettings).toBe(1);
    await h.page.setViewportSize({ width: 1280, height: 800 });
    await mkdir(SHOTS, { recursive: true });
    await h.page.setViewportSize({ width: 400, height: 800 });
    await h.page.screenshot({ path: `${SHOTS}/call-stage-narrow.png` });
    await h.page.setViewportSize({ width: 1280, height: 800 });

    await expect.poll(async () => (await roomParticipant(room, ROOM, ALICE))?.tracks.find((track) => track.source === 'microphone')?.receiving ?? false, { timeout: 20_000 }).toBe(true);
    // Which device the engine opens next is what the page asks the browser for.
    await h.page.evaluate(() => {
      const asked: unknown[] = [];
      (window as unknown as { __asked: unknown[] }).__asked = asked;
      const original = navigator.mediaDevices.getUserMedia.bind(navigator.mediaDevices);
      navigator.mediaDevices.getUserMedia = (constraints) => (asked.push(constraints), original(constraints));
    });
    await stage().getByRole('button', { name: 'Микрофон и режим ввода' }).click();
    const menu = h.page.locator('.quick-audio-menu');
    await menu.waitFor();
    expect(await menu.getAttribute('data-звонок')).toBe('');
    // The row opens its flyout under the pointer; a click on a row whose flyout is open closes it.
    await menu.getByRole('menuitem', { name: /Устройство ввода/ }).hover();
    const other = h.page.locator('.quick-audio-flyout [role="menuitemradio"][aria-checked="false"]').first();
    const chosenName = await other.textContent();
    await other.click();
    const chosenId = await h.page.evaluate(() => localStorage.getItem('quoval_input_device'));
    expect(chosenId).toBeTruthy();
    await expect
      .poll(() => h.page.evaluate(() => JSON.stringify((window as unknown as { __asked: unknown[] }).__asked)))
      .toContain(chosenId!);
    const framesBefore = (await roomParticipant(room, ROOM, ALICE))?.tracks.find((track) => track.source === 'microphone')?.frames ?? 0;
    await expect.poll(async () => (await roomParticipant(room, ROOM, ALICE))?.tracks.find((track) => track.source === 'microphone')?.frames ?? 0, { timeout: 20_000 }).toBeGreaterThan(framesBefore + 50);
    await expect.poll(async () => (await roomParticipant(room, ROOM, ALICE))?.tracks.find((track) => track.source === 'microphone')?.dominantHz ?? 0, { timeout: 20_000 }).toBeGreaterThan(400);
    await expect.poll(() => menu.getByRole('menuitem', { name: /Устройство ввода/ }).textContent()).toContain(chosenName ?? '');
  }, 120_000);
});
