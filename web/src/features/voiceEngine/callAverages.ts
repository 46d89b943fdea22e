// What the call's polls add up to: how often the sound took a TCP path, how much of the received
// speech was made up on average, the average time-stretch shares, and the largest buffer of the
// last minute with whose it was.

export const AVERAGES_MIN_POLLS = 5;
export const BUFFER_PEAK_MS = 60_000;

export interface PollFigures {
  overTcp: boolean;
  /** Shares 0..1; null when the poll measured none. */
  concealment: number | null;
  tempo: { inserted: number; removed: number } | null;
}

export interface BufferMark {
  at: number;
  bufferMs: number;
  needMs: number | null;
  name: string | null;
}

export class CallAverages {
  private polls = 0;
  private tcpPolls = 0;
  private concealed = { sum: 0, count: 0 };
  private tempo = { inserted: 0, removed: 0, count: 0 };
  private marks: BufferMark[] = [];

  observe(figures: PollFigures): void {
    this.polls += 1;
    if (figures.overTcp) this.tcpPolls += 1;
    if (figures.concealment !== null) this.concealed = { sum: this.concealed.sum + figures.concealment, count: this.concealed.count + 1 };
    if (figures.tempo) this.tempo = { inserted: this.tempo.inserted + figures.tempo.inserted, removed: this.tempo.removed + figures.tempo.removed, count: this.tempo.count + 1 };
  }

  /** Share of polls over TCP after enough polls, when any was. */
  tcpShare(): number | null {
    return this.polls >= AVERAGES_MIN_POLLS && this.tcpPolls > 0 ? this.tcpPolls / this.polls : null;
  }

  /** замазкаПроцент as a share: the average concealment after enough measured polls. */
  heardLoss(): number | null {
    return this.concealed.count >= AVERAGES_MIN_POLLS ? this.concealed.sum / this.concealed.count : null;
  }

  /** темпПроцент as shares: the average stretch and squeeze. */
  tempoShares(): { inserted: number; removed: number } | null {
    const { inserted, removed, count } = this.tempo;
    return count > 0 ? { inserted: inserted / count, removed: removed / count } : null;
  }

  markBuffer(mark: BufferMark): void {
    this.marks = [...this.marks.filter((kept) => mark.at - kept.at < BUFFER_PEAK_MS), mark];
  }

  /** The largest buffer marked within the last minute. */
  bufferPeak(now: number): BufferMark | null {
    return this.marks.filter((mark) => now - mark.at < BUFFER_PEAK_MS).reduce<BufferMark | null>((peak, mark) => (!peak || mark.bufferMs > peak.bufferMs ? mark : peak), null);
  }

  reset(): void {
    this.polls = 0;
    this.tcpPolls = 0;
    this.concealed = { sum: 0, count: 0 };
    this.tempo = { inserted: 0, removed: 0, count: 0 };
    this.marks = [];
  }
}
