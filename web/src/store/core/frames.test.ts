import { describe, expect, it, vi } from 'vitest';
import type { ConnectionBoundReply } from '../../services/gateway/frame';
import { dispatchFrame, onConnectionFrame, onFrame, onFrameFamily, onRawFrame, receiveGatewayFrame } from './frames';

describe('frame registry', () => {
  it('hands a body to its handler only when the handler takes that form', () => {
    const body = vi.fn();
    const raw = vi.fn();
    onFrame('test:body', body);
    onRawFrame('test:raw', raw);
    for (const d of [{ a: 1 }, 'id', [1], null, undefined]) {
      dispatchFrame({ t: 'test:body', d });
      dispatchFrame({ t: 'test:raw', d });
    }
    expect(body.mock.calls.map(([d]) => d)).toEqual([{ a: 1 }]);
    expect(raw.mock.calls.map(([d]) => d)).toEqual([{ a: 1 }, 'id', [1], null, undefined]);
  });

  it('routes a family by prefix and ignores unknown types and malformed frames', () => {
    const family = vi.fn();
    onFrameFamily('fam:', family);
    dispatchFrame({ t: 'fam:one', d: 1 });
    dispatchFrame({ t: 'nobody:here', d: {} });
    dispatchFrame({ d: {} } as never);
    dispatchFrame(null as never);
    expect(family.mock.calls.map(([frame]) => frame)).toEqual([{ t: 'fam:one', d: 1 }]);
  });

  it('refuses a second owner of a type, including one inside a family', () => {
    onFrame('test:once', () => undefined);
    onFrameFamily('owned:', () => undefined);
    expect(() => onFrame('test:once', () => undefined)).toThrow('test:once');
    expect(() => onRawFrame('owned:x', () => undefined)).toThrow('owned:x');
    expect(() => onFrameFamily('test:', () => undefined)).toThrow('test:');
  });

  it('lets a connection filter end a frame or pass it on with its reply', () => {
    const handler = vi.fn();
    onFrame('test:bound', handler);
    onConnectionFrame('test:bound', (d) => (d as { stop?: boolean }).stop === true);
    const reply = { current: () => true } as ConnectionBoundReply;
    receiveGatewayFrame({ t: 'test:bound', d: { stop: true } }, reply);
    receiveGatewayFrame({ t: 'test:bound', d: { stop: false } }, reply);
    expect(handler.mock.calls).toEqual([[{ stop: false }, reply]]);
  });
});
