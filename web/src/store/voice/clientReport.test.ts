// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { rest, setupRestStub } from '../core/restStubForTests';
import { sendClientReport } from './clientReport';

setupRestStub();

const reports = () => rest.fetches.filter((fetch) => fetch.url.endsWith('/api/client-report')).map((fetch) => fetch.body);

describe('client reports', () => {
  it.each([
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0 Safari/537.36', 'chromium', 'win'],
    ['Mozilla/5.0 (X11; Linux x86_64; rv:133.0) Gecko/20100101 Firefox/133.0', 'firefox', 'linux'],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_2) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.2 Safari/605.1.15', 'webkit', 'mac'],
    ['Mozilla/5.0 (iPhone; CPU iPhone OS 17_2 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148', 'webkit', 'ios'],
    ['Mozilla/5.0 (Linux; Android 14) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0 Mobile Safari/537.36', 'chromium', 'android'],
    ['curl/8.5', 'unknown', 'unknown'],
  ])('names the engine and system of %s', async (agent, engine, platform) => {
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(agent);
    sendClientReport(`kind-${engine}-${platform}`);
    await vi.advanceTimersByTimeAsync(0);
    expect(reports()).toEqual([{ вид: `kind-${engine}-${platform}`, kind: `kind-${engine}-${platform}`, engine, platform }]);
  });

  it('sends each kind once per page, and a failed send stays quiet', async () => {
    rest.answer = () => ({ status: 0 });
    sendClientReport('mic-none-once');
    sendClientReport('mic-none-once');
    await vi.advanceTimersByTimeAsync(0);
    expect(reports()).toHaveLength(1);
  });
});
