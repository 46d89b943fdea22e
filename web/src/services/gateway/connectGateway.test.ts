// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { connectGateway, type GatewayConnection } from './connectGateway';
import { subprotocolForToken, tokenFromSubprotocol, type ConnectionBoundReply, type GatewayFrame } from './frame';
import { gatewayStatus, resetGatewayStatus, retryGatewayNow } from './gatewayStatus';

class FakeSocket {
  static CONNECTING = 0;
  static OPEN = 1;
  static CLOSING = 2;
  static CLOSED = 3;
  static all: FakeSocket[] = [];
  readyState = FakeSocket.CONNECTING;
  sent: GatewayFrame[] = [];
  onopen: (() => void) | null = null;
  onmessage: ((event: { data: string }) => void) | null = null;
  onerror: (() => void) | null = null;
  onclose: ((event: { code: number; reason: string }) => void) | null = null;
  constructor(
    readonly url: string,
    readonly protocols?: string[],
  ) {
    FakeSocket.all.push(this);
  }
  send(text: string) {
    if (this.readyState !== FakeSocket.OPEN) throw new Error('not open');
    this.sent.push(JSON.parse(text) as GatewayFrame);
  }
  close() {
    this.readyState = FakeSocket.CLOSED;
  }
  accept() {
    this.readyState = FakeSocket.OPEN;
    this.onopen?.();
  }
  push(frame: GatewayFrame) {
    this.onmessage?.({ data: JSON.stringify(frame) });
  }
  drop(code = 1006, reason = '') {
    this.readyState = FakeSocket.CLOSED;
    this.onclose?.({ code, reason });
  }
}

const last = () => FakeSocket.all[FakeSocket.all.length - 1];
let gateway: GatewayConnection | null = null;
let events: { frame: GatewayFrame; reply?: ConnectionBoundReply }[] = [];

function start(extra: Partial<Parameters<typeof connectGateway>[0]> = {}) {
  gateway = connectGateway({ onEvent: (frame, reply) => events.push({ frame, reply }), ...extra });
  return gateway;
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(Math, 'random').mockReturnValue(0.5);
  vi.stubGlobal('WebSocket', FakeSocket);
  FakeSocket.all = [];
  events = [];
  resetGatewayStatus();
});

afterEach(() => {
  gateway?.close();
  gateway = null;
  vi.useRealTimers();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('gateway link', () => {
  it('opens on /ws with the protocol marks, greets, then pings', () => {
    start();
    expect(gatewayStatus().подключаемся).toBe(true);
    expect(last().url).toMatch(/^ws:\/\/[^/]+\/ws\?pv=3&av=0\.8\.52%2B1796139357767$/);
    expect(last().protocols).toBeUndefined();
    last().accept();
    expect(last().sent.map((frame) => frame.t)).toEqual(['hello', 'ping']);
    expect(last().sent[0].d).toEqual({ caps: ['threads', 'share-viewers', 'notify-defaults'] });
    expect(gateway!.поколение()).toBe(1);
  });

  it('network closes back off 500, 1000, 2000 … up to 8000 ms; a pong after 10 s of life resets it', () => {
    start();
    const waits: number[] = [];
    for (let n = 0; n < 6; n += 1) {
      last().drop(1006);
      const status = gatewayStatus();
      expect(status.причина).toBe('сеть');
      waits.push((status.следующая as number) - Date.now());
      vi.advanceTimersByTime(waits[n]);
    }
    expect(waits).toEqual([500, 1000, 2000, 4000, 8000, 8000]);
    last().accept();
    vi.advanceTimersByTime(10_000);
    last().push({ t: 'pong', d: { at: 0 } });
    last().drop(1006);
    expect((gatewayStatus().следующая as number) - Date.now()).toBe(500);
  });

  it.each([
    ['restart:1500', 1500 + 125, 'перезапуск'],
    ['restart:999999', 60_000 + 125, 'перезапуск'],
    ['maintenance', 15_000 + 125, 'перезапуск'],
  ])('a 1012 close with reason %s waits %i ms', (reason, wait, why) => {
    start();
    last().accept();
    last().drop(1012, reason);
    expect(gatewayStatus()).toMatchObject({ подключаемся: false, причина: why });
    expect((gatewayStatus().следующая as number) - Date.now()).toBe(wait);
  });

  it('4429 waits the server\'s time and manual retries honour it', () => {
    start();
    last().drop(4429);
    expect(gatewayStatus().причина).toBe('сервер-просит');
    expect((gatewayStatus().следующая as number) - Date.now()).toBe(30_000);
    expect(retryGatewayNow()).toBe(false);
  });

  it('4403 stops for good: online events and retries do nothing', () => {
    const rejected = vi.fn();
    start({ onAuthRejected: rejected });
    last().accept();
    last().drop(4403);
    expect(rejected).toHaveBeenCalledWith(4403);
    window.dispatchEvent(new Event('online'));
    expect(retryGatewayNow()).toBe(false);
    vi.advanceTimersByTime(120_000);
    expect(FakeSocket.all).toHaveLength(1);
  });

  it('a manual retry twice within 2 s starts one attempt', () => {
    start();
    last().drop(1006);
    expect(retryGatewayNow()).toBe(true);
    last().drop(1006);
    expect(retryGatewayNow()).toBe(false);
    expect(FakeSocket.all).toHaveLength(2);
  });

  it('queues 50 frames while down and sends them in order right after hello', () => {
    const link = start();
    const frames = Array.from({ length: 60 }, (_, n) => ({ t: 'typing', d: { channelId: `c${n}` } }));
    for (const frame of frames) expect(link.send(frame)).toBe(false);
    expect(frames.map((frame) => link.isQueued(frame))).toEqual(frames.map((_, n) => n < 50));
    expect(link.send({ t: 'ping', d: {} })).toBe(false);
    expect(link.send({ t: 'voice:mic', d: { channelId: 'v', session: {} } })).toBe(false);
    last().accept();
    const sent = last().sent;
    expect(sent[0].t).toBe('hello');
    expect(sent.slice(1, 51).map((frame) => (frame.d as { channelId: string }).channelId)).toEqual(
      Array.from({ length: 50 }, (_, n) => `c${n}`),
    );
    expect(sent[51].t).toBe('ping');
    expect(sent).toHaveLength(52);
    expect(link.isQueued(frames[0])).toBe(false);
  });

  it('withdraws queued frames by predicate', () => {
    const link = start();
    link.send({ t: 'msg:send', d: { nonce: 'a' } });
    link.send({ t: 'msg:send', d: { nonce: 'b' } });
    expect(link.отозвать((frame) => (frame.d as { nonce: string }).nonce === 'a')).toBe(1);
    last().accept();
    expect(last().sent.filter((frame) => frame.t === 'msg:send')).toEqual([{ t: 'msg:send', d: { nonce: 'b' } }]);
  });

  it('receipts go only through the reply of the connection that delivered the frame', () => {
    const link = start();
    last().accept();
    last().push({ t: 'call:invitation', d: { deliveryId: 'x' } });
    last().push({ t: 'msg:new', d: {} });
    const [bound, plain] = events;
    expect(plain.reply).toBeUndefined();
    const receipt = { t: 'call:invitation-receipt', d: { deliveryId: 'x' } };
    expect(link.send(receipt)).toBe(false);
    expect(bound.reply!.current()).toBe(true);
    expect(bound.reply!.send(receipt)).toBe(true);
    last().drop(1006);
    vi.advanceTimersByTime(500);
    last().accept();
    expect(bound.reply!.current()).toBe(false);
    expect(bound.reply!.send(receipt)).toBe(false);
    expect(last().sent.some((frame) => frame.t === 'call:invitation-receipt')).toBe(false);
  });

  it('a link with a throttled timer is kept while silence stays under 2.5 × the tick gap', () => {
    start();
    last().accept();
    const ws = last();
    vi.setSystemTime(Date.now() + 60_000);
    vi.advanceTimersByTime(10_000);
    expect(ws.readyState).toBe(FakeSocket.OPEN);
    vi.advanceTimersByTime(10_000);
    vi.advanceTimersByTime(10_000);
    expect(ws.readyState).toBe(FakeSocket.CLOSED);
  });

  it('a message sent into a silent link is noticed: probe after 4 s, kill 4 s later', () => {
    const link = start();
    last().accept();
    const ws = last();
    link.send({ t: 'msg:send', d: { nonce: 'n' } });
    vi.advanceTimersByTime(4000);
    expect(ws.sent[ws.sent.length - 1].t).toBe('ping');
    vi.advanceTimersByTime(4000);
    expect(ws.readyState).toBe(FakeSocket.CLOSED);
    expect(gatewayStatus().причина).toBe('сеть');
  });

  it('a failing beforeConnect counts as a network close and is retried', async () => {
    const prepare = vi.fn().mockRejectedValueOnce(new Error('no bundle')).mockResolvedValue(undefined);
    start({ beforeConnect: prepare });
    await vi.advanceTimersByTimeAsync(0);
    expect(FakeSocket.all).toHaveLength(0);
    expect(gatewayStatus().причина).toBe('сеть');
    await vi.advanceTimersByTimeAsync(500);
    expect(prepare).toHaveBeenCalledTimes(2);
    expect(FakeSocket.all).toHaveLength(1);
  });

  it('unparseable frames and handler failures leave the link up', () => {
    start({
      onEvent: () => {
        throw new Error('handler');
      },
    });
    last().accept();
    last().onmessage?.({ data: '{oops' });
    last().push({ t: 'msg:new', d: {} });
    expect(last().readyState).toBe(FakeSocket.OPEN);
  });
});

describe('token subprotocol', () => {
  it.each(['токен-с-юникодом', 'a', 'abc?/+'])('round-trips %s', (token) => {
    const protocol = subprotocolForToken(token);
    expect(protocol).toMatch(/^t\.[A-Za-z0-9_-]*$/);
    expect(tokenFromSubprotocol(`quoval, ${protocol}`)).toBe(token);
    expect(tokenFromSubprotocol(['quoval', protocol])).toBe(token);
  });

  it('answers nothing for a broken entry', () => {
    expect(tokenFromSubprotocol(['t.%%%'])).toBeUndefined();
    expect(tokenFromSubprotocol(['t.__8'])).toBeUndefined();
    expect(tokenFromSubprotocol('quoval')).toBeUndefined();
  });
});
