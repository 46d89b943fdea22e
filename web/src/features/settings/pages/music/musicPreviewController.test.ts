// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../../../../services/bridge/fakeShellForTests';
import { encodePng } from '../../../../shared/png';
import { BLOCKED_TEXTS, COMMAND_WAIT_MS, createMusicPreviewController, SESSION_RENEWING, shellPreviewHost, type MusicPreviewController, type PreviewSession } from './musicPreviewController';

let shell: FakeShell;
let controller: MusicPreviewController;
const session = { signedIn: true, settled: true, current: true };
const fakeSession: PreviewSession = { signedIn: () => session.signedIn, settled: () => session.settled, capture: () => () => session.current };
const snap = () => controller.getSnapshot();
const settle = () => vi.advanceTimersByTimeAsync(0);
const stops = () => shell.calls.filter((call) => call.command === 'music_native_stop');
// A one-pixel PNG whose header claims the given side: the cover's limits read the header.
function cover(side: number): number[] {
  const bytes = encodePng(1, 1, new Uint8Array(4).fill(200));
  const view = new DataView(bytes.buffer);
  view.setUint32(16, side);
  view.setUint32(20, side);
  return Array.from(bytes);
}
const frame = (change: Record<string, unknown> = {}) => ({
  generation: 7,
  sourceKey: 'spotlike',
  state: 'playing',
  revision: 3,
  track: { title: 'Песня', artist: 'Хор', durationMs: 200_000, positionMs: 10_000, rate: 1 },
  controls: { play: true, pause: true, previous: true, next: true, seek: true },
  ...change,
});

function scriptShell(sources: unknown = [{ key: 'spotlike', label: 'Плеер' }]) {
  shell.reply('music_native_status', { value: { windows: true, rollout_enabled: false, control_version: 1 } });
  shell.reply('music_preview_begin', { value: { generation: 7 } });
  shell.reply('music_preview_sources', { value: sources });
  shell.reply('music_preview_start', { value: null });
  shell.reply('music_native_stop', { value: null });
}

async function playing() {
  controller.mount();
  await settle();
  controller.connect();
  await settle();
  controller.choose('spotlike');
  controller.start();
  await settle();
  shell.fire('music-preview', frame());
}

beforeEach(() => {
  vi.useFakeTimers();
  Object.assign(session, { signedIn: true, settled: true, current: true });
  shell = installFakeShell();
  scriptShell();
  controller = createMusicPreviewController(shellPreviewHost, fakeSession);
});
afterEach(() => {
  controller.unmount();
  shell.remove();
  vi.useRealTimers();
});

describe('availability', () => {
  it.each([
    [{ value: { windows: true, rollout_enabled: false, control_version: 1 } }, 'ready'],
    [{ value: { windows: true, rollout_enabled: true, control_version: 1 } }, 'unavailable'],
    [{ value: null }, 'unavailable'],
    [{ refusal: 'Command music_native_status not found' }, 'update-needed'],
    [{ refusal: 'boom' }, 'error'],
  ] as const)('the status %j gives %s', async (reply, availability) => {
    shell.reply('music_native_status', reply);
    controller.mount();
    await settle();
    expect(snap().availability).toBe(availability);
  });

  it('outside the shell is unavailable without asking', async () => {
    shell.remove();
    controller.mount();
    await settle();
    expect(snap().availability).toBe('unavailable');
    expect(shell.calls).toEqual([]);
  });
});

describe('connecting', () => {
  it('begins with consent and the next account epoch, lists the players and starts the chosen one', async () => {
    await playing();
    const begin = shell.calls.find((call) => call.command === 'music_preview_begin')!.args as Record<string, unknown>;
    expect(begin).toMatchObject({ explicitConsent: true, authenticated: true, hidden: false });
    expect(Number.isSafeInteger(begin.accountEpoch) && (begin.accountEpoch as number) > 0).toBe(true);
    expect(shell.calls.find((call) => call.command === 'music_preview_start')!.args).toEqual({ generation: 7, sourceKey: 'spotlike' });
    expect(snap()).toMatchObject({ phase: 'playing', frameRevision: 3, track: { title: 'Песня', artist: 'Хор', positionMs: 10_000, rate: 1 } });
  });

  it.each([
    ['33 sources', Array.from({ length: 33 }, (_, i) => ({ key: `k${i}`, label: 'p' })), 'error'],
    ['not a list', { key: 'a' }, 'error'],
    ['only broken and repeated entries', [{ key: '', label: 'x' }, { key: 7 }], 'empty'],
  ])('%s: the phase named', async (_name, sources, phase) => {
    scriptShell(sources);
    controller.mount();
    await settle();
    controller.connect();
    await settle();
    expect(snap().phase).toBe(phase);
    expect(stops().at(-1)?.args).toEqual({ generation: 7 });
  });

  it('a generation that is not a positive safe integer is an error', async () => {
    shell.reply('music_preview_begin', { value: { generation: 1.5 } });
    controller.mount();
    await settle();
    controller.connect();
    await settle();
    expect(snap().phase).toBe('error');
  });

  it('waits for a settled session before connecting', async () => {
    session.settled = false;
    controller.mount();
    await settle();
    controller.connect();
    await settle();
    expect(snap().notice).toBe(SESSION_RENEWING);
    expect(shell.calls.some((call) => call.command === 'music_preview_begin')).toBe(false);
  });
});

describe('frames', () => {
  it('ignores frames of another generation or source', async () => {
    await playing();
    shell.fire('music-preview', frame({ generation: 8, track: { title: 'Чужая' } }));
    shell.fire('music-preview', frame({ sourceKey: 'other', track: { title: 'Чужая' } }));
    expect(snap().track?.title).toBe('Песня');
  });

  it('cleans texts and caps positions', async () => {
    await playing();
    shell.fire('music-preview', frame({ track: { title: ` a\u0007b ${'я'.repeat(300)}`, artist: 5, durationMs: 1e12, positionMs: 2e12, rate: 9 } }));
    const track = snap().track!;
    expect(track.title.startsWith('a b')).toBe(true);
    expect(Array.from(track.title)).toHaveLength(256);
    expect([track.artist, track.durationMs, track.positionMs, track.rate]).toEqual(['', 604_800_000, 604_800_000, 4]);
  });

  it.each([
    [128, true],
    [129, false],
  ])('a %d-pixel cover is shown: %s', async (side, shown) => {
    const created = vi.fn(() => 'blob:cover');
    vi.stubGlobal('URL', Object.assign(URL, { createObjectURL: created, revokeObjectURL: () => undefined }));
    await playing();
    shell.fire('music-preview', frame({ track: { ...frame().track, artBytes: cover(side) } }));
    expect(snap().track?.artUrl).toBe(shown ? 'blob:cover' : null);
    shell.fire('music-preview', frame({ track: { ...frame().track, artBytes: cover(side) } }));
    expect(created).toHaveBeenCalledTimes(shown ? 1 : 0);
    vi.unstubAllGlobals();
  });

  it('"missing" stops with that phase', async () => {
    await playing();
    shell.fire('music-preview', frame({ state: 'missing' }));
    expect(snap().phase).toBe('missing');
    expect(stops()).toHaveLength(1);
  });
});

describe('commands', () => {
  it('an unanswered command shows the wait after 2500 ms and blocks another until settled', async () => {
    shell.reply('music_preview_control', () => new Promise(() => undefined));
    await playing();
    controller.command('pause');
    await settle();
    expect(snap().command?.state).toBe('pending');
    await vi.advanceTimersByTimeAsync(COMMAND_WAIT_MS);
    expect(snap().command?.state).toBe('unknown');
    expect(snap().notice).toBe('Плеер пока не подтвердил результат действия.');
    controller.command('next');
    await settle();
    expect(shell.calls.filter((call) => call.command === 'music_preview_control')).toHaveLength(1);
    const { requestId } = shell.calls.find((call) => call.command === 'music_preview_control')!.args as { requestId: number };
    shell.fire('music-command', { generation: 7, sourceKey: 'spotlike', requestId, settled: true, outcome: 'accepted' });
    expect(snap().command).toBeNull();
    controller.command('next');
    await settle();
    expect(shell.calls.filter((call) => call.command === 'music_preview_control')).toHaveLength(2);
  });

  it.each([
    [{ accepted: false, reason: 'busy' }, 'Плеер ещё выполняет предыдущее действие.', null],
    [{ accepted: false }, 'Не удалось выполнить действие в плеере.', null],
    [{ yes: 1 }, 'Плеер пока не подтвердил результат действия.', 'unknown'],
  ])('the answer %j shows its notice', async (answer, notice, state) => {
    shell.reply('music_preview_control', { value: answer });
    await playing();
    controller.command('previous');
    await settle();
    expect(snap().notice).toBe(notice);
    expect(snap().command?.state ?? null).toBe(state);
  });

  it('seeks with a rounded position only from a gesture begun on the current frame', async () => {
    shell.reply('music_preview_control', { value: { accepted: true } });
    await playing();
    controller.command('seek', { positionMs: 42_000.6, startedOn: 2 });
    controller.command('seek', { positionMs: 90_000_000, startedOn: 3 });
    await settle();
    expect(shell.calls.some((call) => call.command === 'music_preview_control')).toBe(false);
    controller.command('seek', { positionMs: 42_000.6, startedOn: 3 });
    await settle();
    expect(shell.calls.find((call) => call.command === 'music_preview_control')!.args).toEqual({ generation: 7, sourceKey: 'spotlike', requestId: 1, expectedRevision: 3, action: 'seek', positionMs: 42_001 });
  });
});

describe('stopping', () => {
  it('hiding the window stops reading the player; coming back needs connecting again', async () => {
    await playing();
    const visibility = vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden');
    document.dispatchEvent(new Event('visibilitychange'));
    expect(snap()).toMatchObject({ phase: 'off', blocked: BLOCKED_TEXTS.hidden, track: null });
    expect(stops()).toHaveLength(1);
    expect(shell.listening('music-preview')).toBe(0);
    visibility.mockReturnValue('visible');
    document.dispatchEvent(new Event('visibilitychange'));
    expect(snap()).toMatchObject({ phase: 'off', blocked: null });
  });

  it('privacy hiding the activity stops the preview and keeps it from starting', async () => {
    await playing();
    controller.setPrivacyHidden(true);
    expect(snap()).toMatchObject({ phase: 'off', blocked: BLOCKED_TEXTS.privacy });
    expect(stops()).toHaveLength(1);
    controller.connect();
    await settle();
    expect(shell.calls.filter((call) => call.command === 'music_preview_begin')).toHaveLength(1);
  });

  it('a changed account stops it at the next frame', async () => {
    await playing();
    session.current = false;
    shell.fire('music-preview', frame({ revision: 4 }));
    expect(snap().phase).toBe('off');
  });

  it('mounting a second controller stops the first', async () => {
    await playing();
    const second = createMusicPreviewController(shellPreviewHost, fakeSession);
    second.mount();
    expect(snap().phase).toBe('off');
    second.unmount();
  });
});
