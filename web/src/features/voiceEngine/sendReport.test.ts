import { describe, expect, it } from 'vitest';
import { SEND_REPORT_FRESH_MS, SendReports, type SendReport, type SendReportContext } from './sendReport';

const report = (over: Partial<SendReport> = {}): SendReport => ({ id: 'RI1', ssrc: '11', timestamp: 1000, reportsReceived: 3, trackId: 'mic', loss: 0.02, jitterMs: 4, ...over });
const live: SendReportContext = { trackId: 'mic', trackLive: true, connectionAlive: true, muted: false };

describe("the server's report of our microphone", () => {
  it.each([
    ['a later report with more received', report({ timestamp: 2000, reportsReceived: 4, loss: 0.1 }), 0.1],
    ['a later report with no more received', report({ timestamp: 2000, reportsReceived: 3, loss: 0.1 }), 0.02],
    ['the same moment again', report({ loss: 0.1 }), 0.02],
    ['another stream', report({ ssrc: '12', loss: 0.1 }), 0.1],
  ])('takes %s only when newer', (_name, next, loss) => {
    const reports = new SendReports();
    reports.take(report(), 0);
    reports.take(next, 100);
    expect(reports.fresh(100, live)?.loss).toBe(loss);
  });

  it.each([
    ['fresh', live, SEND_REPORT_FRESH_MS, true],
    ['too old', live, SEND_REPORT_FRESH_MS + 1, false],
    ['about another track', { ...live, trackId: 'mic-2' }, 0, false],
    ['with the track ended', { ...live, trackLive: false }, 0, false],
    ['with the connection down', { ...live, connectionAlive: false }, 0, false],
    ['while muted', { ...live, muted: true }, 0, false],
  ])('a report %s is believed or not', (_name, context, age, believed) => {
    const reports = new SendReports();
    reports.take(report(), 0);
    expect(reports.fresh(age, context) !== null).toBe(believed);
  });
});
