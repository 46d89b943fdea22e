// The call around the user on the page's own engine and both stand-ins: a guild voice channel's
// lobby with its people and chat, joining into the expanded call, a person's menu acting on the
// engine, a call ended for being alone, a direct call rung by the stand-in and answered from a
// guild call, and the lobby of a channel that is deleted while open.
import { createHash } from 'node:crypto';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { pcmWav } from '../../tools/sfx/pcmWav.mjs';
import { fakeMicrophoneFlags, signedInWithRoom } from './callStand';
import { control, feedSettled, useHarness } from './harness';
import { roomAdmin, startStandRoom, type StandRoom } from './standRoom';

const ALICE = '76561198000000001';
const BORIS = '76561198000000002';
const VERA = '76561198000000003';
const GUILD = '910000000000000001';
const GENERAL = '912000000000000001';
const LOUNGE = '912000000000000004';
const DM = `dm${createHash('sha256').update(`${ALICE}:${BORIS}`).digest('hex').slice(0, 17)}`;
const SHOTS = resolve(__dirname, '../../build/shots');

const scratch = await mkdtemp(join(tmpdir(), 'quorin-around-'));
const WAV = join(scratch, 'a440.wav');
await writeFile(WAV, pcmWav(48_000, 480_000, (i) => Math.sin((2 * Math.PI * 440 * i) / 48_000) * 0.3 * 32767));

const h = useHarness(fakeMicrophoneFlags(WAV));
let room: StandRoom;
beforeAll(async () => {
  room = await startStandRoom();
});
afterAll(async () => {
  room?.process.kill();
  await rm(scratch, { recursive: true, force: true });
});

type Handle = { __quoval: { voice: { useVoice: { getState(): Record<string, unknown> } } } };
const voiceState = () =>
  h.page.evaluate(() => {
    const state = (window as unknown as Handle).__quoval.voice.useVoice.getState();
    return { channelId: state.channelId, connected: state.connected };
  });
const push = (frame: unknown) => control(h.service, 'gateway/push', { frame });
const person = (n: number) => ({ id: `7656119800000100${n}`, name: `Гость ${n}`, avatar: null, muted: false, deafened: false });

const lobby = () => h.page.locator('.voice-lobby');
const overlay = () => h.page.locator('.dc-overlay');
const card = () => h.page.getByRole('dialog', { name: 'Входящий звонок: Борис' });
async function openLobbyChat(): Promise<void> {
  // The row's tools show on hover, as a user's pointer finds them.
  await loungeRow().locator('.channel').hover();
  await loungeRow().getByRole('button', { name: 'Открыть чат канала «Гостиная»' }).click();
}
const loungeRow = () => h.page.getByRole('navigation', { name: 'Каналы сервера Северный клуб' }).locator('.channel-row', { has: h.page.locator('.channel-name', { hasText: 'Гостиная' }) });

async function shots(name: string, target: { screenshot(options: { path: string }): Promise<unknown> } = h.page): Promise<void> {
  await mkdir(SHOTS, { recursive: true });
  for (const theme of ['ash', 'light']) {
    await h.page.evaluate((value) => document.documentElement.setAttribute('data-тема', value), theme);
    await target.screenshot({ path: `${SHOTS}/${name}-${theme}.png` });
  }
}

describe('the call around the user', () => {
  it('walks from the lobby into the expanded call and its menu on a person, back to the lobby when left alone, answers a rung call from it, and loses a deleted channel', { timeout: 240_000 }, async () => {
    await h.page.setViewportSize({ width: 1280, height: 800 });
    await signedInWithRoom(h, room);
    await h.page.goto(`${h.service.origin}/channels/${GUILD}/${GENERAL}`);
    await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
    await h.page.locator('.chat-scroll').waitFor();
    await feedSettled(h.page);

    // The lobby, through the channel's chat button: seven people are six faces and "+1".
    await openLobbyChat();
    await lobby().waitFor();
    await push({ t: 'voice:state', d: { channelId: LOUNGE, users: [1, 2, 3, 4, 5, 6, 7].map(person) } });
    await expect.poll(() => lobby().locator('.voice-lobby-face').count()).toBe(6);
    expect(await lobby().locator('.voice-lobby-more').textContent()).toBe('+1');
    expect(await lobby().locator('.voice-lobby-who').textContent()).toBe('Гость 1, Гость 2 и ещё 5 — сейчас в канале');
    // Escape inside the chat keeps the lobby.
    const composer = h.page.locator('.voice-chat-panel').getByRole('textbox').first();
    await composer.click();
    await h.page.keyboard.press('Escape');
    await h.page.waitForTimeout(300);
    expect(await lobby().count()).toBe(1);
    await shots('voice-lobby');
    await h.page.setViewportSize({ width: 420, height: 800 });
    await h.page.screenshot({ path: `${SHOTS}/voice-lobby-narrow.png` });
    await h.page.setViewportSize({ width: 1280, height: 800 });

    // The server's mark on the rail: someone shares, someone films; its popover sorts them.
    await push({ t: 'voice:state', d: { channelId: LOUNGE, users: [{ ...person(1), sharing: true, cam: true }, { ...person(2), cam: true }, person(3), person(4)] } });
    const club = h.page.locator(`.rail-guild[data-rail-key="guild:${GUILD}"]`);
    await expect.poll(() => club.getAttribute('data-sharing')).toBe('true');
    expect(await club.getAttribute('aria-label')).toBe('Северный клуб, идёт разговор в голосовом канале, показывают экран');
    await club.hover();
    const popover = h.page.getByRole('tooltip').filter({ hasText: 'Показывают экран' });
    await popover.waitFor();
    expect(await popover.locator('.rail-card-row').evaluateAll((rows) => rows.map((row) => `${row.querySelector('.rail-card-line')?.textContent}: ${row.querySelectorAll('.avatar').length}`))).toEqual(['Показывают экран: 1', 'С камерой: 1', 'В голосе: 2']);
    await shots('rail-voice-popover');
    await h.page.mouse.move(700, 400);
    await popover.waitFor({ state: 'detached' });

    // Joining from it opens the expanded call; alone, the invite tile offers inviting and sharing.
    await push({ t: 'voice:state', d: { channelId: LOUNGE, users: [] } });
    await lobby().getByRole('button', { name: 'Присоединиться к голосовому каналу' }).click();
    await expect.poll(voiceState, { timeout: 30_000 }).toEqual({ channelId: LOUNGE, connected: true });
    await overlay().waitFor();
    const invite = overlay().locator('.dc-invite-actions');
    await invite.getByRole('button', { name: 'Пригласить в голосовой чат' }).waitFor();
    expect(await invite.getByRole('button', { name: 'Показать экран' }).count()).toBe(1);
    await shots('call-overlay-alone');
    // A person of the room arrives: the invite tile goes.
    await roomAdmin(room, '/virtual', { room: `ch_${LOUNGE}`, identity: VERA, toneHz: 600 });
    await push({ t: 'voice:state', d: { channelId: LOUNGE, users: [{ id: ALICE, name: 'Алиса', avatar: null }, { id: VERA, name: 'Вера Лунная', avatar: null }] } });
    await expect.poll(() => overlay().locator('.dc-invite-actions').count()).toBe(0);
    await shots('call-overlay');
    // Her menu acts on the engine: volume 0 turns its first entry into "Включить звук", which gives back 100 %.
    // The owner outranks her, so the server's voice moderation is there too.
    await expect.poll(() => h.page.evaluate((id) => ((window as unknown as Handle).__quoval.voice.useVoice.getState().participants as { identity: string }[]).some((one) => one.identity === id), VERA), { timeout: 20_000 }).toBe(true);
    await overlay().locator(`.call-tile[data-identity="${VERA}"]`).click();
    const menu = h.page.getByRole('menu', { name: 'Вера Лунная' });
    await menu.getByText('Заглушить для всех', { exact: true }).waitFor();
    await shots('call-person-menu');
    const slider = h.page.getByRole('slider', { name: 'Громкость Вера Лунная' });
    await slider.fill('0');
    const unmute = h.page.getByText('Включить звук', { exact: true });
    await unmute.waitFor();
    await unmute.click();
    await expect.poll(() => h.page.evaluate((id) => ((window as unknown as Handle).__quoval.voice.useVoice.getState().participants as { identity: string; volume: number }[]).find((one) => one.identity === id)?.volume, VERA)).toBe(1);
    await h.page.keyboard.press('Escape');
    // Once the server is hers, her rank is above the user's: no server mute or deafen for her.
    const handed = await h.page.evaluate(
      ([guild, vera]) => fetch(`/api/guilds/${guild}/owner`, { method: 'POST', credentials: 'include', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ userId: vera }) }).then((response) => response.status),
      [GUILD, VERA],
    );
    expect(handed).toBe(200);
    await expect.poll(() => h.page.evaluate(() => ((window as unknown as { __quoval: { store: { useApp: { getState(): { guild: { ownerId: string } | null } } } } }).__quoval.store.useApp.getState().guild?.ownerId))).toBe(VERA);
    await overlay().locator(`.call-tile[data-identity="${VERA}"]`).click();
    await menu.getByText('Заглушить для себя', { exact: true }).waitFor();
    for (const entry of ['Заглушить для всех', 'Отключить звук участнику']) expect(await menu.getByText(entry, { exact: true }).count()).toBe(0);
    await h.page.keyboard.press('Escape');

    // Left alone too long, the service ends the call: the lobby says why and joins again.
    await push({ t: 'call:drop', d: { channelId: LOUNGE } });
    await expect.poll(voiceState, { timeout: 20_000 }).toMatchObject({ connected: false });
    await expect.poll(() => lobby().locator('.voice-lobby-reason').textContent()).toBe('Вы долго были в канале одни — звонок завершён.');
    const join = lobby().getByRole('button', { name: 'Присоединиться к голосовому каналу' });
    expect(await join.getAttribute('aria-disabled')).toBeNull();
    await join.click();
    await expect.poll(voiceState, { timeout: 30_000 }).toEqual({ channelId: LOUNGE, connected: true });

    // Boris rings from the conversation: the stand-in rings Alice, who is in a guild call.
    const stand = h.service.state as unknown as { openSession(account: unknown): string; accounts: Map<string, unknown>; gateway: { received: { t: string; d?: { channelId?: string } }[] } };
    const token = Buffer.from(stand.openSession(stand.accounts.get(BORIS))).toString('base64url');
    // Boris's own link to the gateway, from a socket of the page that carries his session.
    await h.page.evaluate(
      ([protocol, dm]) =>
        new Promise<void>((done, fail) => {
          const ws = new WebSocket(`${location.origin.replace('http', 'ws')}/ws`, ['quoval', protocol]);
          (window as unknown as { borisFrames: string[] }).borisFrames = [];
          ws.onmessage = (event) => (window as unknown as { borisFrames: string[] }).borisFrames.push(JSON.parse(event.data as string).t);
          ws.onopen = () => {
            ws.send(JSON.stringify({ t: 'voice:join', d: { channelId: dm, muted: false, deafened: false } }));
            done();
          };
          ws.onerror = () => fail(new Error('Boris has no link'));
        }),
      [`t.${token}`, DM],
    );
    await card().waitFor();
    await shots('incoming-call', card());
    // Answering asks first; staying keeps the guild call and the card.
    await card().getByRole('button', { name: 'Ответить' }).click();
    const ask = h.page.getByRole('alertdialog', { name: 'Перейти в другой разговор?' });
    await ask.getByRole('button', { name: 'Остаться' }).click();
    await h.page.waitForTimeout(300);
    expect(await voiceState()).toEqual({ channelId: LOUNGE, connected: true });
    expect(await card().count()).toBe(1);
    // Two quick presses ask once and join once.
    await card().getByRole('button', { name: 'Ответить' }).evaluate((button: HTMLElement) => {
      button.click();
      button.click();
    });
    await ask.getByRole('button', { name: 'Перейти' }).click();
    await expect.poll(voiceState, { timeout: 30_000 }).toEqual({ channelId: DM, connected: true });
    expect(await ask.count()).toBe(0);
    expect(await card().count()).toBe(0);
    expect(stand.gateway.received.filter((frame) => frame.t === 'voice:join' && frame.d?.channelId === DM)).toHaveLength(2);
    await expect.poll(() => h.page.evaluate(() => (window as unknown as { borisFrames: string[] }).borisFrames.includes('call:ring-ended'))).toBe(true);
    // The conversation's shortcut on the rail is live and named by its place; its card says the call.
    const shortcut = h.page.locator('.rail-dm[data-live="true"]');
    await expect.poll(() => shortcut.getAttribute('aria-label')).toBe('Борис, вы в звонке');
    await shortcut.hover();
    await h.page.getByRole('tooltip').filter({ hasText: 'Вы в звонке' }).waitFor();
    await shots('rail-dm-call');

    // The lobby of a channel deleted while open closes.
    await h.page.goto(`${h.service.origin}/channels/${GUILD}/${GENERAL}`);
    await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
    await openLobbyChat();
    await lobby().waitFor();
    const removed = await h.page.evaluate((id) => fetch(`/api/channels/${id}`, { method: 'DELETE', credentials: 'include' }).then((response) => response.status), LOUNGE);
    expect(removed).toBeLessThan(300);
    await expect.poll(() => lobby().count()).toBe(0);
  });
});
