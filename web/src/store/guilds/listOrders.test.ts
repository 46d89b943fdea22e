// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { reorderDm, toggleCollapsed, moveInOrder, resetListOrders } from './listOrders';
import { installFrameHandlers, onEvent } from '../session/frames';
import { rest, setupRestStub } from '../core/restStubForTests';
import { app, setApp } from '../core/useApp';

installFrameHandlers();

setupRestStub();

describe('manual orders', () => {
  it.each([
    { id: 'c', target: 'a', side: 'before' as const, order: ['c', 'a', 'b'] },
    { id: 'a', target: 'c', side: 'after' as const, order: ['b', 'c', 'a'] },
    { id: 'a', target: 'b', side: 'after' as const, order: ['b', 'a', 'c'] },
    { id: 'a', target: 'a', side: 'after' as const, order: ['a', 'b', 'c'] },
    { id: 'x', target: 'a', side: 'before' as const, order: ['a', 'b', 'c'] },
  ])('$id $side $target gives $order', ({ id, target, side, order }) => {
    expect(moveInOrder(['a', 'b', 'c'], id, target, side)).toEqual(order);
  });

  it('a conversation move is rebuilt from the shown order and sent', async () => {
    setApp({ dms: ['a', 'b', 'c'].map((id) => ({ id, type: 'dm', members: [] })) as never, dmOrder: ['c'] });
    await reorderDm('a', 'c', 'before');
    expect(app().dmOrder).toEqual(['a', 'c', 'b']);
    expect(rest.fetches).toEqual([{ url: '/api/me/dm-order', method: 'PUT', body: { order: ['a', 'c', 'b'] } }]);
  });

  it('collapsing is sent once, 500 ms after the last change, and a lost send keeps it here', async () => {
    rest.answer = () => ({ status: 0 });
    toggleCollapsed('k1');
    toggleCollapsed('k2');
    toggleCollapsed('k1');
    expect(app().collapsed).toEqual(['k2']);
    await vi.advanceTimersByTimeAsync(499);
    expect(rest.fetches).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(rest.fetches).toEqual([{ url: '/api/me/collapsed', method: 'PUT', body: { collapsed: ['k2'] } }]);
    expect(app().toasts[0]).toMatchObject({ authorName: 'Свёрнутое не сохранилось на других устройствах', preview: 'Нет связи с сервером. Здесь список останется свёрнутым.' });
    expect(app().collapsed).toEqual(['k2']);
  });

  it('an echo of older collapsed categories waits out the own save; a save still waiting dies with the session', async () => {
    toggleCollapsed('k1');
    onEvent({ t: 'me:collapsed', d: { collapsed: [] } });
    expect(app().collapsed).toEqual(['k1']);
    await vi.advanceTimersByTimeAsync(500);
    onEvent({ t: 'me:collapsed', d: { collapsed: ['k1', 'k3'] } });
    expect(app().collapsed).toEqual(['k1', 'k3']);
    toggleCollapsed('k3');
    resetListOrders();
    await vi.advanceTimersByTimeAsync(1000);
    expect(rest.fetches).toHaveLength(1);
  });
});
