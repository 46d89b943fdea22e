// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { savePath } from '../../features/voiceEngine/echo/echoStore';
import { devicePairKey } from '../../features/voiceEngine/echo/echoPaths';
import { setCurrentRoom } from './currentRoom';
import { callsOf, fakeRoomFactory, type FakeRoomRecord } from './fakeRoomForTests';
import { useVoice } from './useVoice';

const measured = vi.hoisted(() => ({ verdict: 'echo' as 'echo' | 'clean' | 'uncertain', release: null as (() => void) | null }));

vi.mock('../../features/voiceEngine/echo/echoMeasurement', () => ({
  measureEchoPath: () =>
    new Promise((resolve) => {
      measured.release = () => {
        // The measurement stores a firm answer for the pair itself.
        if (measured.verdict !== 'uncertain') savePath(devicePairKey('', ''), measured.verdict);
        resolve(measured.verdict);
      };
    }),
}));

let record: FakeRoomRecord;

beforeEach(() => {
  localStorage.clear();
  record = { handlers: null, calls: [] };
  setCurrentRoom(fakeRoomFactory(record)({} as never));
  useVoice.setState({ echoVerdict: null, echoMeasuring: false });
});

describe('the echo path of the chosen devices', () => {
  it('shows the measurement running, then its verdict, and the capture follows the verdict in automatic mode', async () => {
    const done = useVoice.getState().measureEchoPath();
    expect(useVoice.getState().echoMeasuring).toBe(true);
    measured.release?.();
    expect(await done).toBe('echo');
    expect(useVoice.getState()).toMatchObject({ echoMeasuring: false, echoVerdict: 'echo' });
    expect(callsOf(record, 'setAudioConstraints')).toEqual([[{ echoCancellation: true }]]);
  });

  it('leaves a pinned echo cancellation alone and asks nothing when the verdict did not change', async () => {
    localStorage.setItem('quoval_audio_ec', '0');
    measured.verdict = 'clean';
    const done = useVoice.getState().measureEchoPath();
    measured.release?.();
    await done;
    expect(useVoice.getState().echoVerdict).toBe('clean');
    localStorage.removeItem('quoval_audio_ec');
    useVoice.getState().refreshEchoVerdict();
    expect(callsOf(record, 'setAudioConstraints')).toEqual([]);
  });
});
