import { afterEach, describe, expect, it, vi } from 'vitest';
import { measureEchoPath, provideEngineTools } from './engineTools';
import { useVoice } from './useVoice';

const measure = vi.fn(async () => 'echo' as const);
const tools = { deepFilter: {} as never, measureEchoPath: measure, micTestChain: async () => null };
afterEach(() => {
  provideEngineTools(null);
  measure.mockClear();
});

describe('the headphone check', () => {
  it.each([
    ['in a call', { connected: true }],
    ['while joining', { connecting: true }],
    ['while a check runs', { echoMeasuring: true }],
  ])('is refused %s', async (_name, state) => {
    provideEngineTools(tools);
    useVoice.setState({ connected: false, connecting: false, echoMeasuring: false, ...state });
    expect(await measureEchoPath()).toBe(false);
    expect(measure).not.toHaveBeenCalled();
  });

  it('stores the verdict and is measuring only meanwhile', async () => {
    provideEngineTools(tools);
    useVoice.setState({ connected: false, connecting: false, echoMeasuring: false, echoVerdict: null });
    const running = measureEchoPath();
    expect(useVoice.getState().echoMeasuring).toBe(true);
    expect(await running).toBe(true);
    expect(useVoice.getState()).toMatchObject({ echoMeasuring: false, echoVerdict: 'echo' });
  });
});
