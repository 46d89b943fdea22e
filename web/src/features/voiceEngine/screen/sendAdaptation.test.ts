import { describe, expect, it } from 'vitest';
import { ClampState, ViewerClamps } from './clamp';
import { shareSteps } from './encodings';
import { KeyFrameWatch } from './keyFrameWatch';
import { newModeState, modeStep, type ModeSample } from './sendMode';
import { newUplinkState, topCeiling, sendStep } from './uplink';

const POLL = 2000;

/** Polls of a source at `fps` whose encoder makes frames of `frameBytes`, one sample per 2 s. */
function samples(polls: number, fps: number, frameBytes: number): ModeSample[] {
  const out: ModeSample[] = [];
  for (let index = 0; index <= polls; index += 1) {
    const frames = index * fps * 2;
    out.push({ sourceFrames: frames, encodedFrames: frames, encodedBytes: frames * frameBytes, topFrames: frames, topBytes: frames * frameBytes, lowerBytes: 0, lowerTarget: 0 });
  }
  return out;
}

const encodings = (): RTCRtpEncodingParameters[] => [
  { rid: 'q', scaleResolutionDownBy: 1.5, maxBitrate: 900000, maxFramerate: 30, active: true },
  { rid: 'f', scaleResolutionDownBy: 1, maxBitrate: 6000000, maxFramerate: 30, active: true },
];

describe('send mode', () => {
  it('keeps a static slide deck in "текст" with one full-size encoding at the top cap', () => {
    const mode = newModeState(false);
    const uplink = newUplinkState(10_000_000, 0);
    samples(30, 2, 800).forEach((sample, index) => {
      modeStep(mode, sample, index * POLL);
      sendStep(uplink, { available: 10_000_000, mode: mode.режим, lowFps: true, firefox: false, stuck: false }, index * POLL);
    });
    expect(mode.режим).toBe('текст');
    const plan = shareSteps(encodings(), { mode: mode.режим, narrow: uplink.узко, cap: topCeiling(uplink), smallStart: false, measure: uplink.мера, wishes: null, oneTemporalLayer: true });
    expect(plan.filter((encoding) => encoding.active !== false)).toEqual([expect.objectContaining({ rid: 'f', scaleResolutionDownBy: 1, maxBitrate: 2_000_000, scalabilityMode: 'L1T1' })]);
  });

  it('moves full-screen video to motion after 4 s, and a wide uplink lets dynacast decide', () => {
    const mode = newModeState(false);
    const uplink = newUplinkState(null, 0);
    const modes = samples(4, 30, 20000).map((sample, index) => {
      const now = modeStep(mode, sample, index * POLL);
      sendStep(uplink, { available: 10_000_000, mode: now, lowFps: false, firefox: false, stuck: false }, index * POLL);
      return now;
    });
    expect(modes).toEqual(['текст', 'текст', 'движение', 'движение', 'движение']);
    expect(uplink.узко).toBe(false);
    const wishes = new Map([['low', true], ['high', false]] as const);
    const plan = shareSteps(encodings(), { mode: 'движение', narrow: false, cap: topCeiling(uplink), smallStart: false, measure: null, wishes, oneTemporalLayer: false });
    expect(plan.map((encoding) => encoding.active)).toEqual([true, false]);
  });

  it('keeps a pinned share in its mode', () => {
    const mode = newModeState(true);
    samples(10, 30, 20000).forEach((sample, index) => modeStep(mode, sample, index * POLL));
    expect(mode.режим).toBe('текст');
  });
});

describe('uplink', () => {
  it('reads a 1.2 Mbit/s uplink as narrow with a top cap of 420000 bit/s and one step', () => {
    const uplink = newUplinkState(1_200_000, 0);
    expect(uplink.узко).toBe(true);
    expect(topCeiling(uplink)).toBe(420000);
    const plan = shareSteps(encodings(), { mode: 'движение', narrow: true, cap: topCeiling(uplink), smallStart: false, measure: uplink.мера, wishes: null, oneTemporalLayer: false });
    expect(plan.map((encoding) => encoding.active)).toEqual([false, true]);
    expect(plan[1]).toMatchObject({ scaleResolutionDownBy: 1.5, maxBitrate: 840000 });
  });

  it('probes a narrow uplink in text with a low frame rate after the interval and fails back with a doubled interval', () => {
    const uplink = newUplinkState(1_200_000, 0);
    const outcomes: string[] = [];
    for (let t = 0; t <= 40_000; t += POLL) outcomes.push(sendStep(uplink, { available: 1_200_000, mode: 'текст', lowFps: true, firefox: false, stuck: false }, t));
    expect(outcomes.indexOf('открыт')).toBe(15);
    expect(outcomes.slice(16, 18)).toEqual(['толчок', 'не удалась']);
    expect(uplink.срок).toBe(60_000);
    expect(topCeiling(uplink)).toBe(420000);
  });

  it('restarts the observation of a wide share that stopped producing frames', () => {
    const uplink = newUplinkState(10_000_000, 0);
    expect(sendStep(uplink, { available: 500_000, mode: 'движение', lowFps: true, firefox: false, stuck: true }, 8000)).toBe('нет');
    expect(uplink.начало).toBe(8000);
    expect(uplink.узко).toBe(false);
  });

  it('turns narrow after two contrary polls at least 3750 ms apart', () => {
    const uplink = newUplinkState(10_000_000, 0);
    const input = { available: 1_000_000, mode: 'движение' as const, lowFps: false, firefox: false, stuck: false };
    expect([6000, 8000, 10000].map((t) => sendStep(uplink, input, t))).toEqual(['нет', 'нет', 'узкая']);
    expect(uplink.мера).toBe(1_000_000);
  });
});

describe('clamp', () => {
  it('announces a reason seen three polls in a row and clears it after five free polls', () => {
    const twice = new ClampState();
    expect([twice.feed('cpu', true), twice.feed('cpu', true), twice.feed(null, true)]).toEqual([null, null, null]);
    const thrice = new ClampState();
    expect([thrice.feed('cpu', false), thrice.feed('cpu', false), thrice.feed('cpu', false)]).toEqual([null, null, 'cpu/sw']);
    expect([1, 2, 3, 4].map(() => thrice.feed(null, true))).toEqual([null, null, null, null]);
    expect(thrice.feed(null, true)).toBe('');
  });

  it('lets viewers keep a valid text of at most 32 bytes for 75 s', () => {
    const clamps = new ViewerClamps();
    const bytes = (text: string) => new TextEncoder().encode(text);
    expect(clamps.accept('anna', bytes('bandwidth'), 0)).toBe(true);
    expect(clamps.accept('anna', bytes('x'.repeat(33)), 0)).toBe(false);
    expect(clamps.accept('anna', bytes('gpu'), 0)).toBe(false);
    expect(clamps.view().get('anna')).toBe('bandwidth');
    expect(clamps.expire(74_999)).toBe(false);
    expect(clamps.expire(75_000)).toBe(true);
    expect(clamps.view().size).toBe(0);
  });
});

describe('own encoder deafness', () => {
  it('warns once when two requests go unanswered for 5 s while frames go out', () => {
    const watch = new KeyFrameWatch();
    expect(watch.сверитьОпорные(0, 1, 100, 'libvpx', 0)).toBeNull();
    expect(watch.сверитьОпорные(1, 1, 160, 'libvpx', 2000)).toBeNull();
    expect(watch.сверитьОпорные(3, 1, 220, 'libvpx', 6000)).toBeNull();
    expect(watch.сверитьОпорные(4, 1, 280, 'libvpx', 8000)).toBe('[показ] кодировщик libvpx не отвечает на просьбу об опорном кадре: запросов +4 за 8 с, кадров +180, опорных 0 — новые и отставшие зрители видят чёрное');
    expect(watch.сверитьОпорные(5, 1, 340, 'libvpx', 10000)).toBeNull();
    // A key frame starts over.
    expect(watch.сверитьОпорные(6, 2, 400, 'libvpx', 12000)).toBeNull();
  });
});
