// The join in progress: its channel, its generation and its grant request. A later join, or a
// leave of that channel, supersedes it.

let pendingChannel: string | null = null;
let generation = 0;
let grantAbort: AbortController | null = null;

export const pendingJoinChannel = (): string | null => pendingChannel;
export const joinGeneration = (): number => generation;

/** Marks the channel pending and takes a new generation; the previous grant request is aborted. */
export function beginJoin(channelId: string): number {
  pendingChannel = channelId;
  grantAbort?.abort();
  grantAbort = null;
  generation += 1;
  return generation;
}

/** A fresh abort handle for this join's grant request. */
export function grantSignal(): AbortSignal {
  grantAbort?.abort();
  grantAbort = new AbortController();
  return grantAbort.signal;
}

/** The join of that generation settled: nothing is pending any more. */
export function settleJoin(mine: number): boolean {
  if (mine !== generation) return false;
  pendingChannel = null;
  grantAbort?.abort();
  grantAbort = null;
  return true;
}

/** A leave supersedes the join in progress. */
export function supersedeJoin(): void {
  pendingChannel = null;
  generation += 1;
  grantAbort?.abort();
  grantAbort = null;
}

export function abortGrantRequest(): void {
  grantAbort?.abort();
  grantAbort = null;
}
