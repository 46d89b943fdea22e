import { expect, it } from 'vitest';
import { createHostCallSync } from './hostCallSync';
import type { HostMessage } from './phoneHost';

it('says "ready" once and sends "call" only when its state or title changes', () => {
  const sent: HostMessage[] = [];
  const sync = createHostCallSync((message) => sent.push(message) > 0);
  sync({ inCall: true, place: 'Гостиная' });
  sync({ inCall: true, place: 'Гостиная' });
  sync({ inCall: true, place: 'Гостиная' });
  sync({ inCall: false, place: null });
  sync({ inCall: false, place: '' });
  expect(sent).toEqual([
    { type: 'ready' },
    { type: 'call', state: 'active', title: 'Гостиная' },
    { type: 'call', state: 'ended', title: 'Разговор' },
  ]);
});
