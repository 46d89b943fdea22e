// A call across a reload: the voice store keeps the call in the tab and rejoins it as it was. The
// stand-in has no media room, so the page plays one through the development handle's room seam.
import { beforeEach, describe, expect, it } from 'vitest';
import { control, signedInAgain, standRecord, useHarness } from './harness';

const h = useHarness();
const LOUNGE = '912000000000000004';
const GRANT_PATH = `/api/channels/${LOUNGE}/voice-token`;

type VoiceHandle = { voice: { useVoice: { getState(): Record<string, unknown> & { join: (...args: unknown[]) => Promise<void>; toggleMute(): void } } } };

beforeEach(async () => {
  await signedInAgain(h);
  await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
  await control(h.service, 'seed', {});
  // Grants answer late enough that the room below is in place before the page asks for it.
  await control(h.service, 'script', { method: 'POST', path: GRANT_PATH, times: 2, delayMs: 300, body: { url: 'wss://room.invalid/', token: 'stand-token' } });
});

const callState = () =>
  h.page.evaluate(() => {
    const state = (window as unknown as { __quoval: VoiceHandle }).__quoval.voice.useVoice.getState();
    return { channelId: state.channelId, connected: state.connected, selfMuted: state.selfMuted, kind: state.kind };
  });

describe('a call and a reload', () => {
  it('a reload during a call rejoins the same room with the same switches', async () => {
    const { page } = h;
    // The engine the page would have: a room that connects at once, in every page this tab loads.
    await page.addInitScript(() => {
      const started = setInterval(() => {
        const voice = (window as unknown as { __quoval?: { voice?: { provideVoiceRoom(factory: unknown): void } } }).__quoval?.voice;
        if (!voice) return;
        clearInterval(started);
        voice.provideVoiceRoom(() => ({
          prepare: () => undefined,
          connect: async () => undefined,
          disconnect: async () => undefined,
          applyMic: async () => undefined,
          setDeafened: () => undefined,
          setParticipantVolume: () => undefined,
          setScreenVolume: () => undefined,
          setPttFollow: () => undefined,
          setOutputVolume: () => undefined,
          setInputDevice: async () => undefined,
          setOutputDevice: async () => 'доехал',
          liveInputLabel: () => null,
          обновитьБлокировки: () => undefined,
          startAudio: async () => true,
          повторитьМикрофон: async () => true,
        }));
      }, 5);
    });
    await page.reload();
    await page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
    await page.evaluate(async (lounge) => {
      const voice = (window as unknown as { __quoval: VoiceHandle }).__quoval.voice.useVoice.getState();
      await voice.join(lounge, 'Гостиная', 'channel');
      (window as unknown as { __quoval: VoiceHandle }).__quoval.voice.useVoice.getState().toggleMute();
    }, LOUNGE);
    expect(await callState()).toEqual({ channelId: LOUNGE, connected: true, selfMuted: true, kind: 'channel' });
    // The tab's in-call mark follows the voice store.
    await expect.poll(() => page.locator('link[rel="icon"]').first().getAttribute('href')).toContain(encodeURIComponent('●'));

    await page.reload();
    await page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
    await expect.poll(callState, { timeout: 10_000 }).toEqual({ channelId: LOUNGE, connected: true, selfMuted: true, kind: 'channel' });
    const grants = (await standRecord<{ method: string; path: string }[]>(h.service, 'log')).filter((entry) => entry.method === 'POST' && entry.path === GRANT_PATH);
    expect(grants).toHaveLength(2);
    expect(await page.evaluate(() => JSON.parse(sessionStorage.getItem('quoval_voice') ?? 'null'))).toMatchObject({ channelId: LOUNGE, muted: true, kind: 'channel' });
  });
});
