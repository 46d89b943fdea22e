import { beforeAll, describe, expect, it, vi } from 'vitest';
import type { ConnectionBoundReply } from '../../services/gateway/frame';
import { loadWireValidation } from '../../shared/wireValidation';
import { dispatchFrame, frameSchemaOf, onConnectionFrame, onFrame, onFrameFamily, receiveGatewayFrame, type FrameSchemaName } from './frames';

beforeAll(async () => {
  await loadWireValidation();
});

describe('frame registry', () => {
  it('hands a handler only the payloads its schema passes, as the schema read them', () => {
    const bare = vi.fn();
    const body = vi.fn();
    onFrame('test:bare', 'guildIdFrameSchema', bare);
    onFrame('test:body', 'pongFrameSchema', body);
    const taken = [];
    for (const d of ['g1', '', { at: 5, extra: 'x' }, { at: '5' }, [1], null, undefined]) {
      taken.push(dispatchFrame({ t: 'test:bare', d }), dispatchFrame({ t: 'test:body', d }));
    }
    expect(bare.mock.calls.map(([d]) => d)).toEqual(['g1']);
    expect(body.mock.calls.map(([d]) => d)).toEqual([{ at: 5, extra: 'x' }]);
    expect(taken.filter(Boolean)).toHaveLength(2);
  });

  it('checks a family\'s whole frame and ignores unknown types and malformed frames', () => {
    const family = vi.fn();
    onFrameFamily('fam:', 'threadServerFrameSchema', family);
    expect(dispatchFrame({ t: 'fam:one', d: {} })).toBe(false);
    expect(dispatchFrame({ t: 'nobody:here', d: {} })).toBe(false);
    expect(dispatchFrame({ d: {} } as never)).toBe(false);
    expect(dispatchFrame(null as never)).toBe(false);
    expect(family).not.toHaveBeenCalled();
    expect(frameSchemaOf('fam:two')).toBe('threadServerFrameSchema');
  });

  it('refuses a type without a schema, a second owner of a type and a second schema for one type', () => {
    onFrame('test:once', 'pongFrameSchema', () => undefined);
    onFrameFamily('owned:', 'threadServerFrameSchema', () => undefined);
    expect(() => onFrame('test:none', undefined as unknown as FrameSchemaName, () => undefined)).toThrow('test:none has no schema');
    expect(() => onFrame('test:once', 'pongFrameSchema', () => undefined)).toThrow('test:once');
    expect(() => onFrame('owned:x', 'pongFrameSchema', () => undefined)).toThrow('owned:x');
    expect(() => onFrameFamily('test:', 'threadServerFrameSchema', () => undefined)).toThrow('test:');
    expect(() => onConnectionFrame('test:once', 'guildIdFrameSchema', () => false)).toThrow('two schemas');
  });

  it('lets a connection filter end a checked frame or pass it on with its reply; a failing one reaches neither', () => {
    const handler = vi.fn();
    const filter = vi.fn((d: { at: number }) => d.at === 1);
    onFrame('test:bound', 'pongFrameSchema', handler);
    onConnectionFrame('test:bound', 'pongFrameSchema', filter);
    const reply = { current: () => true } as ConnectionBoundReply;
    receiveGatewayFrame({ t: 'test:bound', d: { at: 1 } }, reply);
    receiveGatewayFrame({ t: 'test:bound', d: { at: 2 } }, reply);
    receiveGatewayFrame({ t: 'test:bound', d: { at: 'x' } }, reply);
    expect(filter).toHaveBeenCalledTimes(2);
    expect(handler.mock.calls).toEqual([[{ at: 2 }, reply]]);
  });
});
