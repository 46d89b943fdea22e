// Reading a message's reactions afresh. All reads of the page pass one limiter (one at a time, at
// least a second apart, later when the service asks to wait); one read per message is shared and
// retried with back-off until it gives a patch, the message is gone or the read is aborted.
import type { RequestOutcome } from '../../services/api/apiClient';
import { captureSessionOwner } from '../../services/session/useSession';
import { timerDelay } from '../../shared/timerDelay';
import { видимаяЛента } from './visibleFeed';
import { changeReactions, newestCopy, readReactionPatch } from './reactionCopies';
import { requestWithin } from '../../services/api/requestWithin';
import { app, useApp } from '../core/useApp';

const GAP_MS = 1000;
const READ_LIMIT_MS = 10_000;
const BACKOFF_FIRST_MS = 1000;
const BACKOFF_MAX_MS = 30_000;

// Listeners go as soon as they are done: a read of an unavailable message may go on for hours.
function pause(ms: number, signal: AbortSignal): Promise<void> {
  return new Promise((resolve) => {
    const done = () => {
      clearTimeout(handle);
      signal.removeEventListener('abort', done);
      resolve();
    };
    const handle = setTimeout(done, ms);
    signal.addEventListener('abort', done, { once: true });
  });
}

const queue: { run: () => Promise<void> }[] = [];
let pumping = false;
let nextStart = 0;
let wake: (() => void) | null = null;

/** The limiter's wait, cut short by a reset: a long wait asked by one session must not hold the next. */
function waitTurn(ms: number): Promise<void> {
  return new Promise((resolve) => {
    const handle = setTimeout(() => wake?.(), timerDelay(ms));
    wake = () => {
      clearTimeout(handle);
      wake = null;
      resolve();
    };
  });
}

async function pump(): Promise<void> {
  if (pumping) return;
  pumping = true;
  try {
    while (queue.length > 0) {
      const wait = nextStart - Date.now();
      if (wait > 0) await waitTurn(wait);
      const job = queue.shift();
      if (!job) break;
      nextStart = Date.now() + GAP_MS;
      await job.run();
    }
  } finally {
    pumping = false;
  }
}

/** Null when the read was aborted before its turn. */
function throughLimiter(path: string, signal: AbortSignal): Promise<RequestOutcome | null> {
  return new Promise((resolve) => {
    const job = {
      run: async () => {
        signal.removeEventListener('abort', dropFromQueue);
        if (signal.aborted) return resolve(null);
        const outcome = await requestWithin(path, {}, READ_LIMIT_MS, signal);
        if (outcome.ждатьМс > 0) nextStart = Math.max(nextStart, Date.now() + outcome.ждатьМс);
        resolve(outcome);
      },
    };
    const dropFromQueue = () => {
      const at = queue.indexOf(job);
      if (at >= 0) queue.splice(at, 1);
      if (at >= 0) resolve(null);
    };
    queue.push(job);
    signal.addEventListener('abort', dropFromQueue, { once: true });
    void pump();
  });
}

const reads = new Map<string, { channelId: string; controller: AbortController; done: Promise<void> }>();

export function readReactions(messageId: string): Promise<void> {
  const running = reads.get(messageId);
  if (running) return running.done;
  const channelId = newestCopy(messageId)?.channelId;
  if (!channelId) return Promise.resolve();
  const controller = new AbortController();
  const { signal } = controller;
  const owner = captureSessionOwner();
  const done = (async () => {
    let delay = BACKOFF_FIRST_MS;
    while (!signal.aborted && owner() && newestCopy(messageId)) {
      const outcome = await throughLimiter(`/api/messages/${encodeURIComponent(messageId)}/reactions`, signal);
      if (!outcome || signal.aborted || !owner()) return;
      if (outcome.status === 403 || outcome.status === 404) {
        changeReactions(messageId, { вид: 'unavailable' });
        if (outcome.status === 404) return;
      } else if (outcome.ok) {
        const patch = readReactionPatch(await outcome.json());
        if (signal.aborted || !owner()) return;
        if (patch?.messageId === messageId) return changeReactions(messageId, { вид: 'patch', patch });
      }
      await pause(delay, signal);
      delay = Math.min(BACKOFF_MAX_MS, delay * 2);
    }
  })().finally(() => {
    if (reads.get(messageId)?.controller === controller) reads.delete(messageId);
  });
  reads.set(messageId, { channelId, controller, done });
  return done;
}

export function abortReactionReads(channelId: string): void {
  for (const read of [...reads.values()]) if (read.channelId === channelId) read.controller.abort();
}

/** The gateway is up again: messages with changes of the user's own still pending are read afresh. */
export function rereadPendingReactions(): void {
  for (const feed of Object.values(app().messages)) {
    for (const message of feed) if (message.reactionPending && Object.keys(message.reactionPending).length > 0) void readReactions(message.id);
  }
}

export function resetReactionReads(): void {
  for (const read of reads.values()) read.controller.abort();
  reads.clear();
  queue.length = 0;
  nextStart = 0;
  wake?.();
}

// Leaving a channel or a conversation ends the reads of its messages.
useApp.subscribe((state, previous) => {
  const before = видимаяЛента(previous);
  if (before && before !== видимаяЛента(state)) abortReactionReads(before);
});
