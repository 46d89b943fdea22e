// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

// The announcements' channel alone, without loading the whole calls domain.
vi.mock('../../store/calls', async () => ({ soundAnnouncements: (await import('../../store/calls/soundAnnouncements')).soundAnnouncements }));
// The stored output alone, without loading the whole voice domain.
vi.mock('../../store/voice', async () => ({ storedDevice: (await import('../../store/voice/storedSettings')).storedDevice }));

type Sounds = typeof import('./calls') & typeof import('./ring') & typeof import('./player') & typeof import('./soundContext');

const started: string[] = [];
const looped: string[] = [];
const heard: string[] = [];
let corrupt = new Set<string>();
let resumeAfterMs: number | null = null;

interface FakeBuffer {
  name: string;
  duration: number;
}

class FakeContext {
  state: AudioContextState = resumeAfterMs === null ? 'running' : 'suspended';
  currentTime = 0;
  destination = {};
  sinkId = '';
  setSinkId(id: string): Promise<void> {
    if (id === 'gone') return Promise.reject(Object.assign(new Error('no such device'), { name: 'NotFoundError' }));
    this.sinkId = id;
    return Promise.resolve();
  }
  createGain() {
    return { gain: { value: 0 }, connect: () => undefined };
  }
  createBufferSource() {
    const node = {
      buffer: null as FakeBuffer | null,
      loop: false,
      onended: null,
      connect: () => undefined,
      disconnect: () => undefined,
      stop: () => undefined,
      start: () => (node.loop ? looped : started).push(node.buffer!.name),
    };
    return node;
  }
  decodeAudioData(bytes: ArrayBuffer): Promise<FakeBuffer> {
    const text = new TextDecoder().decode(bytes);
    return text.startsWith('RIFF:') ? Promise.resolve({ name: text.slice(5), duration: 0.3 }) : Promise.reject(new DOMException('bad data', 'EncodingError'));
  }
  resume(): Promise<void> {
    return new Promise((done) =>
      setTimeout(() => {
        this.state = 'running';
        done();
      }, resumeAfterMs ?? 0),
    );
  }
}

function fakeFetch(url: string) {
  const name = /\/sfx\/(\w+)\.wav\?v=3$/.exec(url)![1]!;
  const body = corrupt.has(name) ? 'garbage' : `RIFF:${name}`;
  return Promise.resolve({ ok: true, arrayBuffer: () => Promise.resolve(new TextEncoder().encode(body).buffer) });
}

let sounds: Sounds;
let stopWords: () => void = () => undefined;

/** Fresh page-wide state; modules load on real timers, the test runs on fake ones. */
async function load(): Promise<void> {
  vi.useRealTimers();
  stopWords();
  vi.resetModules();
  const [calls, ring, player, context, { subscribeAnnouncements }] = await Promise.all([
    import('./calls'),
    import('./ring'),
    import('./player'),
    import('./soundContext'),
    import('./announcer'),
  ]);
  sounds = { ...calls, ...ring, ...player, ...context };
  stopWords = subscribeAnnouncements((words) => heard.push(words));
  vi.useFakeTimers({ now: 1_000_000 });
}

/** Lets fetches and decodes settle, moving the clock by `ms`. */
const after = (ms = 0) => vi.advanceTimersByTimeAsync(ms);

beforeEach(async () => {
  started.length = 0;
  looped.length = 0;
  heard.length = 0;
  corrupt = new Set();
  resumeAfterMs = null;
  localStorage.clear();
  vi.stubGlobal('AudioContext', FakeContext);
  vi.stubGlobal('fetch', fakeFetch);
  await load();
});

afterEach(() => {
  stopWords();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('limits', () => {
  it('after four capped sounds in 5000 ms a fifth is rejected while own sounds still play', async () => {
    sounds.peerJoin(['Аня']);
    await after(1000);
    sounds.peerLeave(['Боря']);
    await after(1000);
    sounds.streamStart('Вера');
    await after(1000);
    sounds.streamStop('Вера');
    await after(1000);
    sounds.viewerJoin('Гоша');
    sounds.muteOn();
    await after(0);
    expect(started).toEqual(['joinCall', 'leaveCall', 'streamStart', 'streamStop', 'muteOn']);
    await after(5000);
    sounds.viewerJoin('Гоша');
    await after(0);
    expect(started.at(-1)).toBe('viewerJoin');
  });

  it('two joins 1000 ms apart play one sound and gather the second announcement', async () => {
    sounds.peerJoin(['Аня']);
    await after(1000);
    sounds.peerJoin(['Боря']);
    await after(1499);
    expect(started).toEqual(['joinCall']);
    expect(heard).toEqual(['Аня — в канале']);
    await after(1);
    expect(heard).toEqual(['Аня — в канале', 'Ещё вошли в канал: 1']);
  });

  it('joins many names into one announcement', async () => {
    sounds.peerLeave(['Аня', 'Боря', 'Вера', 'Гоша']);
    sounds.moved('');
    expect(heard).toEqual(['Аня, Боря и ещё 2 — вышли из канала', 'Вас перенесли в другой канал']);
  });

  it('with the limiter bypassed every sound and announcement passes', async () => {
    localStorage.setItem('quoval_sfx_bus', '0');
    sounds.peerJoin(['Аня']);
    await after(100);
    sounds.peerJoin(['Боря']);
    await after(0);
    expect(started).toEqual(['joinCall', 'joinCall']);
    expect(heard).toEqual(['Аня — в канале', 'Боря — в канале']);
  });
});

describe('rings', () => {
  it('an incoming ring during a call plays "ringSoft" once, and a message is rejected while it sounds', async () => {
    sounds.setInCall(true);
    sounds.startRing('in');
    await after(100);
    sounds.message(false);
    await after(5000);
    expect(started).toEqual(['ringSoft']);
    expect(looped).toEqual([]);
    expect(heard).toEqual(['Входящий звонок']);
  });

  it('outside a call the ring loops, and a stop before it is loaded keeps it silent', async () => {
    sounds.startRing('out');
    await after(0);
    expect(looped).toEqual(['ringOut']);
    sounds.stopRing();
    sounds.startRing('in');
    sounds.stopRing();
    await after(0);
    expect(looped).toEqual(['ringOut']);
  });

  it('an incoming ring stays silent with the ring category off', async () => {
    localStorage.setItem('quoval_sfx_call', '0');
    sounds.startRing('in');
    await after(0);
    expect(looped).toEqual([]);
  });
});

describe('switches', () => {
  it('with "quoval_sfx_ev_muteOn" "0" muteOn is silent but the preview plays', async () => {
    localStorage.setItem('quoval_sfx_ev_muteOn', '0');
    await load();
    sounds.muteOn();
    await after(0);
    expect(started).toEqual([]);
    sounds.previewEvent('микрофон-выкл');
    await after(0);
    expect(started).toEqual(['muteOn']);
  });

  it('while deafened only the deafen sounds play', async () => {
    sounds.setDeafenedSounds(true);
    sounds.muteOff();
    sounds.deafenOff();
    await after(0);
    expect(started).toEqual(['deafenOff']);
  });

  it.each([
    ['the open channel, off by default', true, {}, 0],
    ['the open channel, switched on', true, { quoval_sfx_msg_open: '1' }, 1],
    ['another channel, on by default', false, {}, 1],
    ['another channel, switched off', false, { quoval_sfx_msg: '0' }, 0],
  ])('a message in %s', async (_, inOpenChannel, stored: Record<string, string>, count) => {
    for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
    sounds.message(inOpenChannel);
    await after(0);
    expect(started.filter((name) => name.startsWith('message'))).toHaveLength(count);
  });

  it('all sounds off plays nothing but still announces', async () => {
    localStorage.setItem('quoval_sfx', '0');
    sounds.reconnected();
    await after(0);
    expect(started).toEqual([]);
    expect(heard).toEqual(['Связь с голосом восстановлена']);
  });

  it('reads a foreign or unreadable stored value as the default', async () => {
    const { categoryEnabled, soundsEnabled } = await import('./switches');
    localStorage.setItem('quoval_sfx_msg_open', 'yes');
    localStorage.setItem('quoval_sfx_msg', '{');
    expect([categoryEnabled('сообщение-в-открытом'), categoryEnabled('сообщение')]).toEqual([false, true]);
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    expect([soundsEnabled(), categoryEnabled('звонок'), categoryEnabled('сообщение-в-открытом')]).toEqual([true, true, false]);
    vi.restoreAllMocks();
  });

  it('reads the event switches again when another tab changes one', async () => {
    const { eventEnabled, watchOtherTabsSwitches } = await import('./switches');
    const stop = watchOtherTabsSwitches();
    expect(eventEnabled('вход')).toBe(true);
    localStorage.setItem('quoval_sfx_ev_joinCall', '0');
    window.dispatchEvent(new StorageEvent('storage', { key: 'quoval_sfx_ev_joinCall' }));
    expect(eventEnabled('вход')).toBe(false);
    stop();
  });
});

describe('the sound context', () => {
  it.each([
    [500, ['joinCall']],
    [1200, []],
  ])('a people sound asked while suspended and resumed %i ms later plays %j', async (delay, expected) => {
    resumeAfterMs = delay;
    await load();
    sounds.peerJoin(['Аня']);
    await after(delay);
    await after(0);
    expect(started).toEqual(expected);
  });

  it('a corrupt file is a failed load, fetched again on the next play', async () => {
    corrupt = new Set(['muteOn']);
    sounds.muteOn();
    await after(0);
    expect(started).toEqual([]);
    corrupt = new Set();
    await after(1000);
    sounds.muteOn();
    await after(0);
    expect(started).toEqual(['muteOn']);
  });
});

describe('output', () => {
  it('routes the context to the override, one routing at a time, keeping the latest result', async () => {
    expect(sounds.lastSoundRouting()).toBe('не спрашивали');
    sounds.muteOn();
    await after(0);
    expect(sounds.lastSoundRouting()).toBe('доехал');
    sounds.setOutputOverride('speakers');
    sounds.setOutputOverride('gone');
    await after(0);
    expect(sounds.lastSoundRouting()).toBe('не доехал');
    sounds.setOutputOverride('gone');
    sounds.setOutputOverride('speakers');
    await after(0);
    expect(sounds.lastSoundRouting()).toBe('доехал');
  });
});

describe('routeOutput', () => {
  const failing = (error: Error) => ({ setSinkId: () => Promise.reject(error) });
  const named = (name: string, message = 'x') => Object.assign(new Error(message), { name });
  it.each([
    ['no setSinkId, a device', {}, 'dev', 'движок не умеет'],
    ['no setSinkId, the system device', {}, '', 'доехал'],
    ['the sink already the system one', { sinkId: '', setSinkId: () => Promise.reject(new Error('unused')) }, '', 'доехал'],
    ['NotSupportedError', failing(named('NotSupportedError')), 'dev', 'движок не умеет'],
    ['a message of no support', failing(named('Error', 'Sink NotSupported here')), 'dev', 'движок не умеет'],
    ['another failure', failing(named('NotFoundError')), 'dev', 'не доехал'],
    ['a sink that stayed elsewhere', { sinkId: 'other', setSinkId: () => Promise.resolve() }, 'dev', 'не доехал'],
  ])('%s', async (_, target, device, expected) => {
    const { routeOutput } = await import('./routeOutput');
    expect(await routeOutput(target, device)).toBe(expected);
  });

  it('a moved sink is routed', async () => {
    const { routeOutput } = await import('./routeOutput');
    const target = { sinkId: '', setSinkId: (id: string) => Promise.resolve(void (target.sinkId = id)) };
    expect(await routeOutput(target, 'dev')).toBe('доехал');
  });
});

describe('ring animations', () => {
  it.each([
    ['a ring heard from 1000, period 1100', 5000, 1100, 1000, 4300],
    ['the anchor itself', 1000, 1100, 1000, 1000],
    ['an anchor just ahead of the frame', 990, 1100, 1000, -100],
    ['no anchor: aligned with time 0', 7000, 3000, 0, 6000],
  ])('%s', async (_, now, period, origin, expected) => {
    const { alignedStart } = await import('./ringAnimations');
    expect(alignedStart(now, period, origin)).toBe(expected);
  });
});
