import { describe, expect, it } from 'vitest';
import { scoreQuality, transportLabel, transportRank } from './quality';

describe('the quality icon', () => {
  it.each([
    ['RTT 120 ms, jitter 10 ms, no loss', { rttMs: 120, jitterMs: 10, loss: 0 }, 'excellent', 'пинг 120 мс'],
    ['RTT 320 ms with a perfect score', { rttMs: 320, jitterMs: 0, loss: 0 }, 'poor', 'пинг 320 мс'],
    ['RTT 200 ms caps at good', { rttMs: 200, jitterMs: 0, loss: 0 }, 'good', 'пинг 200 мс'],
    ['6 % loss with a small delay', { rttMs: 20, jitterMs: 1, loss: 0.06 }, 'excellent', 'потери отправки 6 %'],
    ['20 % loss', { rttMs: 20, jitterMs: 1, loss: 0.2 }, 'good', 'потери отправки 20 %'],
    ['jitter above half the round trip', { rttMs: 40, jitterMs: 30, loss: 0 }, 'excellent', 'дрожь 30 мс'],
    ['jitter without a round trip', { rttMs: null, jitterMs: 8, loss: null }, 'excellent', 'дрожь 8 мс'],
    ['nothing measured', { rttMs: null, jitterMs: null, loss: null }, 'excellent', 'нет данных'],
  ] as const)('%s', (_name, figures, level, reason) => {
    expect(scoreQuality('excellent', false, figures)).toEqual({ level, reason });
  });

  it('takes the server word when the SDK lost the call, knows nothing, or own video runs', () => {
    const figures = { rttMs: 400, jitterMs: 0, loss: 0 };
    expect(scoreQuality('lost', false, figures)).toEqual({ level: 'lost', reason: 'сервер: связь потеряна' });
    expect(scoreQuality('unknown', false, figures)).toEqual({ level: 'unknown', reason: 'нет данных' });
    expect(scoreQuality('good', true, figures)).toEqual({ level: 'good', reason: 'сервер' });
  });
});

describe('the transport path', () => {
  it.each([
    [{ candidateType: 'relay', protocol: 'udp', relayProtocol: 'TLS' }, 'relay/tls', 0],
    [{ candidateType: 'host', protocol: 'TCP' }, 'direct/tcp', 1],
    [{ candidateType: 'relay', protocol: 'udp' }, 'relay/udp', 2],
    [{ candidateType: 'srflx', protocol: 'udp' }, 'direct/udp', 3],
    [{ candidateType: 'host' }, 'direct/', 9],
  ])('%o is %s ranked %i', (candidate, label, rank) => {
    expect(transportLabel(candidate)).toBe(label);
    expect(transportRank(label)).toBe(rank);
  });
});
