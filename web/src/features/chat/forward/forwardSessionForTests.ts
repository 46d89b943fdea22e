// The signed-in page both forwarding windows' tests start from: a live link, one conversation with Глеб.
import { cleanup } from '@testing-library/react';
import { vi } from 'vitest';
import { resetReadCache } from '../../../services/cache/readCache';
import { sessionCore } from '../../../services/session/sessionCore';
import { useSession } from '../../../services/session/useSession';
import { resetOutbox } from '../../../store/chat/outboxSend';
import { setGatewayConnection } from '../../../store/core/connection';
import { FakeLink } from '../../../store/core/fakeLinkForTests';
import { initialAppState, useApp } from '../../../store/core/useApp';

export const ME = '76561198000000001';

export function signInForForwarding(): FakeLink {
  resetOutbox();
  resetReadCache();
  const link = new FakeLink();
  setGatewayConnection(link);
  sessionCore.lifetime = { epoch: sessionCore.epoch, actor: ME } as never;
  useSession.setState({ status: 'in', выходим: false, user: { steamId64: ME, name: 'Алиса', avatar: null, status: 'online', settings: {} } });
  useApp.setState({
    ...initialAppState(),
    wsUp: true,
    dms: [{ id: 'dm-gleb', type: 'dm', members: [{ steamId64: ME, name: 'Алиса' }, { steamId64: '76561198000000003', name: 'Глеб' }] }] as never,
  });
  return link;
}

export function endForwarding(): void {
  cleanup();
  setGatewayConnection(null);
  vi.useRealTimers();
  vi.unstubAllGlobals();
}
