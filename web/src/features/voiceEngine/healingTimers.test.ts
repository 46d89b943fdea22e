import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DeadHeals, deadHealWaitMs } from './deadHeals';
import { RemoteMuteTails } from './remoteMuteTails';
import { Resubscriber } from './resubscriber';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('dead-heal records', () => {
  it.each([
    [0, 0],
    [2, 0],
    [3, 2000],
    [4, 4000],
    [5, 8000],
    [6, 15_000],
    [9, 15_000],
  ])('after %i heals the next waits %i ms', (tries, wait) => expect(deadHealWaitMs(tries)).toBe(wait));

  it('heals on three passes in a row, then only once the wait has passed; a vanished publication starts afresh', () => {
    const dead = new DeadHeals();
    const passes = [0, 1000, 2000, 3000, 4000, 7000, 8000].map((now) => dead.due('TR_a', now));
    expect(passes).toEqual([true, true, true, false, true, false, true]);
    dead.keepOnly(new Set());
    expect(dead.due('TR_a', 12_500)).toBe(true);
  });
});

const publication = (sid: string, log: string[]) => ({ trackSid: sid, setSubscribed: (on: boolean) => log.push(`${on ? '+' : '-'}${sid}@${Date.now()}`) });

describe('re-subscription', () => {
  it('twelve publications go in waves of five at 0, 250 and 500 ms, each subscribed again 150 ms after it was dropped', () => {
    vi.setSystemTime(0);
    const log: string[] = [];
    const after = vi.fn();
    const resubscriber = new Resubscriber(after);
    const sids = Array.from({ length: 12 }, (_, index) => `TR_${index}`);
    resubscriber.inWaves(sids.map((sid) => publication(sid, log)));
    vi.advanceTimersByTime(1000);
    const at = (sign: string) => sids.map((sid) => Number(log.find((line) => line.startsWith(`${sign}${sid}@`))?.split('@')[1]));
    expect(at('-')).toEqual([0, 0, 0, 0, 0, 250, 250, 250, 250, 250, 500, 500]);
    expect(at('+')).toEqual([150, 150, 150, 150, 150, 400, 400, 400, 400, 400, 650, 650]);
    expect(after).toHaveBeenCalledTimes(12);
  });

  it('marks a publication as being re-subscribed until it is subscribed again, and asks once at a time', () => {
    const log: string[] = [];
    const resubscriber = new Resubscriber(() => undefined);
    const one = publication('TR_a', log);
    resubscriber.resubscribe(one);
    resubscriber.resubscribe(one);
    expect(resubscriber.resubscribing('TR_a')).toBe(true);
    vi.advanceTimersByTime(150);
    expect(resubscriber.resubscribing('TR_a')).toBe(false);
    expect(log.map((line) => line[0])).toEqual(['-', '+']);
  });

  it('a closed call runs none of its pending steps, and a throwing SDK call leaves the rest going', () => {
    const log: string[] = [];
    const resubscriber = new Resubscriber(() => undefined);
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const throwing = { trackSid: 'TR_x', setSubscribed: () => { throw new Error('engine gone'); } };
    resubscriber.inWaves([throwing, ...Array.from({ length: 6 }, (_, index) => publication(`TR_${index}`, log))]);
    expect(warn).toHaveBeenCalled();
    resubscriber.clear();
    vi.advanceTimersByTime(1000);
    expect(log.filter((line) => line.startsWith('+'))).toEqual([]);
    warn.mockRestore();
  });
});

describe('a remote mute tail', () => {
  const media = () => ({ enabled: false }) as MediaStreamTrack;

  it.each([
    ['still muted when it ends: quiet again after 250 ms', true, [true, false]],
    ['unmuted meanwhile: stays on', false, [true, true]],
  ])('%s', (_name, stillMuted, enabled) => {
    const track = media();
    new RemoteMuteTails().defer('anna', track, () => stillMuted);
    const seen = [track.enabled];
    vi.advanceTimersByTime(249);
    expect(track.enabled).toBe(true);
    vi.advanceTimersByTime(1);
    seen.push(track.enabled);
    expect(seen).toEqual(enabled);
  });

  it('is cut short by a cancel: a disabling cancel silences at once, a plain one leaves the track to its owner', () => {
    const tails = new RemoteMuteTails();
    const [anna, boris, anna2] = [media(), media(), media()];
    tails.defer('anna', anna, () => true);
    tails.defer('boris', boris, () => true);
    tails.cancel('anna', true);
    tails.cancel('boris', false);
    expect([anna.enabled, boris.enabled]).toEqual([false, true]);
    tails.defer('anna', anna2, () => true);
    tails.cancelAll((identity) => identity === 'boris');
    expect(anna2.enabled).toBe(true);
    tails.cancelAll();
    expect(anna2.enabled).toBe(false);
  });
});
