// What the room server last reported of our microphone (its remote-inbound report): taken only
// when it is newer than the one held, and believed only while it still speaks of the live,
// unmuted microphone on a working connection and is at most 6 s old.

export const SEND_REPORT_FRESH_MS = 6000;

export interface SendReport {
  id: string;
  ssrc: string;
  timestamp: number;
  reportsReceived: number;
  /** The sender track the report is about. */
  trackId: string;
  /** Fraction lost, 0..1. */
  loss: number | null;
  jitterMs: number | null;
  rttMs?: number | null;
}

export interface SendReportContext {
  /** The microphone sender's track id now, null without one. */
  trackId: string | null;
  trackLive: boolean;
  connectionAlive: boolean;
  muted: boolean;
}

export class SendReports {
  private held: { report: SendReport; takenAt: number } | null = null;

  /** принятьRR: a new stream, or the same one later with more reports received. */
  take(report: SendReport | null, now: number): void {
    if (!report) return;
    const before = this.held?.report;
    const newer = !before || before.id !== report.id || before.ssrc !== report.ssrc || (report.timestamp > before.timestamp && report.reportsReceived > before.reportsReceived);
    if (newer) this.held = { report, takenAt: now };
  }

  /** свежийRR: the held report while it is still to be believed, else null. */
  fresh(now: number, context: SendReportContext): SendReport | null {
    const held = this.held;
    if (!held || now - held.takenAt > SEND_REPORT_FRESH_MS) return null;
    if (held.report.trackId !== context.trackId || !context.trackLive || !context.connectionAlive || context.muted) return null;
    return held.report;
  }

  forget(): void {
    this.held = null;
  }
}
