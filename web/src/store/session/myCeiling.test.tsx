import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { applyCapabilityLevels, уровеньВозможности } from '../../shared/capabilities';
import { сброситьОтклонения } from '../../shared/ceilings';
import { loadWireValidation } from '../../shared/wireValidation';
import { useSession } from '../../services/session/useSession';
import { installFrameHandlers, onEvent } from './frames';
import { myCeilingNow, useGuildCeiling, useMyCeiling } from './myCeiling';

installFrameHandlers();

const HOUR = 3600 * 1000;
const user = (extra: Record<string, unknown> = {}) => ({ steamId64: '76561198000000001', name: 'Алиса', avatar: null, status: 'online', level: 'все', ...extra });

beforeAll(async () => {
  await loadWireValidation();
});
beforeEach(() => {
  useSession.setState({ user: user() });
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
  сброситьОтклонения();
  applyCapabilityLevels([]);
});

describe('the own limits', () => {
  it('follow a pushed personal ceiling without a reload, bounded by what a form may carry', () => {
    const { result } = renderHook(() => useMyCeiling('мегабайт на файл'));
    expect(result.current).toBe(40);
    act(() => onEvent({ t: 'me:ceilings', d: { ceilings: { 'мегабайт на файл': 80 } } }));
    expect([result.current, myCeilingNow('мегабайт на файл')]).toEqual([80, 80]);
    act(() => onEvent({ t: 'me:ceilings', d: { ceilings: { 'мегабайт на файл': 1_000_000 } } }));
    expect(result.current).toBe(100);
    act(() => onEvent({ t: 'me:ceilings', d: { ceilings: { 'мегабайт на файл': 0 } } }));
    expect([result.current, useSession.getState().user?.ceilings]).toEqual([40, undefined]);
  });

  it('fall back to the base level when the grace of a subscription runs out', () => {
    vi.useFakeTimers({ now: Date.parse('2026-12-17T12:00:00Z') });
    useSession.setState({ user: user({ level: 'подписка', levelUntil: new Date(Date.now() - 71 * HOUR).toISOString() }) });
    const { result } = renderHook(() => useMyCeiling('символов в сообщении'));
    expect(result.current).toBe(7000);
    act(() => void vi.advanceTimersByTime(HOUR - 1));
    expect(result.current).toBe(7000);
    act(() => void vi.advanceTimersByTime(1000 + 1));
    expect([result.current, myCeilingNow('символов в сообщении')]).toEqual([4000, 4000]);
  });

  it('follow a pushed level', () => {
    const { result } = renderHook(() => useMyCeiling('символов в сообщении'));
    act(() => onEvent({ t: 'me:level', d: { level: 'подписка', levelUntil: null } }));
    expect(result.current).toBe(7000);
  });
});

describe('the live policy frames', () => {
  it('a ceilings update with one bad entry changes nothing; a sound one re-renders', () => {
    const { result } = renderHook(() => useGuildCeiling('эмодзи на сервер', 'буст 3'));
    act(() =>
      onEvent({
        t: 'ceilings:update',
        d: [
          { ключ: 'эмодзи на сервер', уровень: 'буст 3', значение: 200 },
          { ключ: 'эмодзи на сервер', уровень: 'буст 3', значение: -1 },
        ],
      }),
    );
    expect(result.current).toBe(150);
    expect(console.warn).toHaveBeenCalledWith(expect.stringMatching(/^потолки: живая правка не применена — значение должно быть целым/));
    act(() => onEvent({ t: 'ceilings:update', d: [{ ключ: 'эмодзи на сервер', уровень: 'буст 3', значение: 200 }] }));
    expect(result.current).toBe(200);
  });

  it('reads a level off the guild ladder as the base level', () => {
    const { result } = renderHook(() => useGuildCeiling('эмодзи на сервер', 'подписка'));
    expect(result.current).toBe(50);
  });

  it('a capabilities update with one bad entry applies the rest', () => {
    onEvent({ t: 'capabilities:update', d: [{ key: 'стиль ника', level: 'все' }, { key: 'луны', level: 'все' }] });
    expect(уровеньВозможности('стиль ника')).toBe('все');
    expect(console.warn).toHaveBeenCalledWith('capabilities: live policy was not applied', ['«луны»: неизвестная возможность или уровень.']);
    onEvent({ t: 'capabilities:update', d: { key: 'стиль ника', level: 'подписка' } });
    expect(уровеньВозможности('стиль ника')).toBe('все');
  });
});
