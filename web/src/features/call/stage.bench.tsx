// @vitest-environment jsdom
// The expanded call stage's re-render after a speaker change with 25 people, beside a plain list of
// the same 25 tiles that follows the same speaking flags, in the same page. Run by bench/web-call-stage.sh.
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { bench, describe } from 'vitest';
import { useSession } from '../../services/session/useSession';
import { useApp } from '../../store/core/useApp';
import { useVoice, type Participant } from '../../store/voice';
import { CallStage } from './CallStage';

const PEOPLE = 25;
const ME = '76561198000000001';
const CALL = 'dm1';
const ids = Array.from({ length: PEOPLE }, (_, index) => (index === 0 ? ME : `7656119800000${String(1000 + index)}`));
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
globalThis.ResizeObserver = class {
  observe() {}
  disconnect() {}
  unobserve() {}
} as unknown as typeof ResizeObserver;
window.matchMedia = (() => ({ matches: false, addEventListener() {}, removeEventListener() {} })) as unknown as typeof window.matchMedia;

useSession.setState({ status: 'in', user: { steamId64: ME, name: 'Алиса', avatar: null, status: 'online', settings: {} } } as never);
useApp.setState({ voiceStates: { [CALL]: ids.map((id, index) => ({ id, name: `Человек ${index}`, avatar: null, muted: false, deafened: false, sharing: false, cam: false, srvMuted: false, srvDeafened: false })) } });
const participants = (speaker: number): Participant[] =>
  ids.map((id, index) => ({ identity: id, speaking: index === speaker, muted: false, sharingScreen: false, camOn: false, volume: 1, volumeBlocked: null, isLocal: index === 0 }));
useVoice.setState({ channelId: CALL, channelName: 'Звонок', kind: 'dm', connected: true, speakerView: true, participants: participants(1) });

/** The baseline: the same 25 tiles, each with its speaking mark, and nothing else. */
function PlainList() {
  const people = useVoice((state) => state.participants);
  return (
    <div role="list">
      {people.map((person) => (
        <div key={person.identity} role="listitem" className="call-tile" data-speaking={person.speaking ? '' : undefined}>
          <span className="call-tile-label">{person.identity}</span>
        </div>
      ))}
    </div>
  );
}

let mounted: { host: HTMLElement; root: ReturnType<typeof createRoot> } | null = null;
const mount = (node: React.ReactNode) => {
  const host = document.createElement('div');
  document.body.append(host);
  const root = createRoot(host);
  act(() => root.render(node));
  mounted = { host, root };
};
const unmount = () => {
  act(() => mounted?.root.unmount());
  mounted?.host.remove();
  mounted = null;
};
const mountStage = () => {
  mount(<CallStage channelId={CALL} channelName="Звонок" kind="dm" />);
  act(() => mounted?.host.querySelector<HTMLButtonElement>('.call-expand')?.click());
  if (!document.querySelector('.call-stage[data-expanded] .call-speaker')) throw new Error('the stage did not expand onto a speaker');
};

let turn = 1;
const nextSpeaker = () => act(() => useVoice.setState({ participants: participants((turn = (turn % (PEOPLE - 1)) + 1)) }));

// Only one of the two is mounted while it is measured.
describe('call stage', () => {
  bench('expanded stage: speaker change, 25 people', nextSpeaker, { setup: mountStage, teardown: unmount });
  bench('plain list of 25 tiles: speaker change', nextSpeaker, { setup: () => mount(<PlainList />), teardown: unmount });
});
