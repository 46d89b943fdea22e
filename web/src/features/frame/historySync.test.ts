// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { navigateWithin } from '../../services/router/navigate';
import { sessionCore } from '../../services/session/sessionCore';
import { useSession } from '../../services/session/useSession';
import { app, useApp } from '../../store/core/useApp';
import { startHistorySync } from './historySync';

vi.mock('../../store', async (original) => ({ ...(await original<object>()), loadDms: vi.fn(async () => {}) }));

const dm = { id: 'd1', type: 'dm', name: 'Борис' };
let stop = () => {};

beforeEach(() => {
  useSession.setState({ status: 'in', user: { steamId64: '76561198000000001', name: 'Алиса' } as never });
  sessionCore.lifetime = { epoch: sessionCore.epoch, actor: '76561198000000001' } as never;
  useApp.setState({ view: 'dm', currentDmId: 'd1', currentChannelId: 'd1', dms: [dm] as never, toasts: [] });
});
afterEach(() => stop());

describe('a stale link keeps the place', () => {
  it('a link to a gone conversation leaves the address on the open one and says why', async () => {
    history.replaceState(null, '', '/channels/@me/d1');
    stop = startHistorySync(() => false);
    navigateWithin('/channels/@me/gone');
    await vi.waitFor(() => expect(app().toasts.at(-1)).toMatchObject({ preview: 'Этой переписки у вас нет — ссылка устарела' }));
    await vi.waitFor(() => expect(location.pathname).toBe('/channels/@me/d1'));
    expect(useApp.getState().currentDmId).toBe('d1');
  });
});
