import { afterEach, describe, expect, it, vi } from 'vitest';
import { provideEchoProbe } from './echoPath';
import { checkHeadphones } from './engineTools';
import { useVoice } from './useVoice';

const measure = vi.fn(async () => 'echo' as const);
const probe = { measure, verdict: () => 'echo' as const, wanted: () => true, automatic: () => false };
let release = () => undefined as void;
afterEach(() => {
  release();
  measure.mockClear();
});

describe('the headphone check', () => {
  it.each([
    ['in a call', { connected: true }],
    ['while joining', { connecting: true }],
    ['while a check runs', { echoMeasuring: true }],
  ])('is refused %s', async (_name, state) => {
    release = provideEchoProbe(probe);
    useVoice.setState({ connected: false, connecting: false, echoMeasuring: false, ...state });
    expect(await checkHeadphones()).toBe(false);
    expect(measure).not.toHaveBeenCalled();
  });

  it('stores the verdict and is measuring only meanwhile', async () => {
    release = provideEchoProbe(probe);
    useVoice.setState({ connected: false, connecting: false, echoMeasuring: false, echoVerdict: null });
    const running = checkHeadphones();
    expect(useVoice.getState().echoMeasuring).toBe(true);
    expect(await running).toBe(true);
    expect(useVoice.getState()).toMatchObject({ echoMeasuring: false, echoVerdict: 'echo' });
  });
});
