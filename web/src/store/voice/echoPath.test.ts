// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import { setCurrentRoom } from './currentRoom';
import { provideEchoProbe, type EchoVerdict } from './echoPath';
import { callsOf, fakeRoomFactory, type FakeRoomRecord } from './fakeRoomForTests';
import { useVoice } from './useVoice';

let record: FakeRoomRecord;
let stored: EchoVerdict | null;
let automatic: boolean;
let release: ((verdict: EchoVerdict) => void) | null;

beforeEach(() => {
  record = { handlers: null, calls: [] };
  setCurrentRoom(fakeRoomFactory(record)({} as never));
  useVoice.setState({ echoVerdict: null, echoMeasuring: false });
  stored = null;
  automatic = true;
  provideEchoProbe({
    // The measurement stores a firm answer for the pair itself.
    measure: () => new Promise((resolve) => (release = (verdict) => resolve((stored = verdict)))),
    verdict: () => stored,
    wanted: () => stored !== 'clean',
    automatic: () => automatic,
  });
});

describe('the echo path of the chosen devices', () => {
  it('shows the measurement running, then its verdict, and the capture follows the verdict in automatic mode', async () => {
    const done = useVoice.getState().measureEchoPath();
    expect(useVoice.getState().echoMeasuring).toBe(true);
    release?.('echo');
    expect(await done).toBe('echo');
    expect(useVoice.getState()).toMatchObject({ echoMeasuring: false, echoVerdict: 'echo' });
    expect(callsOf(record, 'setAudioConstraints')).toEqual([[{ echoCancellation: true }]]);
  });

  it('leaves a pinned echo cancellation alone and asks nothing when the verdict did not change', async () => {
    automatic = false;
    const done = useVoice.getState().measureEchoPath();
    release?.('clean');
    await done;
    expect(useVoice.getState().echoVerdict).toBe('clean');
    automatic = true;
    useVoice.getState().refreshEchoVerdict();
    expect(callsOf(record, 'setAudioConstraints')).toEqual([]);
  });
});
