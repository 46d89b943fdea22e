import { describe, expect, it } from 'vitest';
import type { Receive } from '../callStats';
import { createCallDiag } from './callDiag';
import { receivePollOf, type PollFacts } from './receivePoll';

const receive = (trackId: string, figures: Partial<Receive>): Receive => ({ trackId, bufferMs: null, concealment: null, loss: null, jitterMs: null, stream: trackId, packets: 100, ...figures });
const facts = (over: Partial<PollFacts> = {}): PollFacts => ({
  receives: [],
  bufferMs: null,
  needMs: null,
  concealment: null,
  transport: 'direct/udp',
  send: null,
  icon: { качествоLiveKit: 'good', качествоЗначка: 'poor', причинаЗначка: 'пинг 120 мс' },
  hidden: false,
  identityOf: (trackId) => ({ t1: 'anna~a', t2: 'boris' })[trackId] ?? null,
  ...over,
});

describe('a statistics pass for the diagnostics', () => {
  it('names the largest buffer by its person and jitter, and takes the largest loss and tempo of any microphone', () => {
    const poll = receivePollOf(
      facts({
        receives: [
          receive('t1', { bufferMs: 80, jitterMs: 12, loss: 0.01, tempo: { inserted: 0.002, removed: 0 } }),
          receive('t2', { bufferMs: 40, jitterMs: 30, loss: 0.2, tempo: { inserted: 0, removed: 0.03 } }),
          receive('t3', { loss: Number.NaN }),
        ],
        bufferMs: 80,
        needMs: 35,
        send: { id: 's', ssrc: '1', timestamp: 1, reportsReceived: 1, trackId: 'm', loss: 0.05, jitterMs: 9, rttMs: 61 },
      }),
    );
    expect(poll).toMatchObject({ буферМс: 80, нужноМс: 35, кто: 'anna~a', дрожьПриходаМс: 12, потери: 0.2, растянуто: 0.002, сжато: 0.03, потоков: 3 });
    expect(poll).toMatchObject({ дрожьОтправкиМс: 9, потериОтправки: 0.05, пингОтправкиМс: 61, наTCP: false, причинаЗначка: 'пинг 120 мс' });
  });

  it.each([
    ['relay/tcp', true],
    ['direct/tcp', true],
    ['relay/udp', false],
    [null, null],
  ])('a path "%s" counts as TCP: %s', (transport, tcp) => expect(receivePollOf(facts({ transport })).наTCP).toBe(tcp));

  it('a pass without microphones feeds a report with the poll, the icon and no person', () => {
    const sent: unknown[] = [];
    const diag = createCallDiag({
      now: () => 0,
      send: (report) => sent.push(report),
      environment: () => ({ app: '1', shell: 'web', engine: 'chromium', platform: 'linux' }),
      randomBytes: (count) => new Uint8Array(count),
      setInterval: () => null,
      clearInterval: () => undefined,
    });
    diag.начать(() => ({ ns: 'none', ec: 'on', path: 'none' }));
    diag.опросПриёма(receivePollOf(facts({ hidden: true })));
    diag.закончить('leave', 'button');
    expect(sent[0]).toMatchObject({ net: { polls: 1, hiddenPm: 1000, tcpPm: 0, streamsMax: 0, качествоЗначка: 'poor', причинаЗначка: 'пинг 120 мс' } });
    expect(sent[0]).not.toHaveProperty('net.worstSharePm');
  });
});
