// A channel feed held in chunks that later versions share: a change copies the chunks it touches
// and the short list of chunk references, never the whole feed, so a growing feed costs the same
// per new message. Every change gives a new value, which is what the stores' readers compare.
import type { Message } from '../core/types';

// Chunks are joined with `concat` and `slice`, which allocate exactly: a spread of two lists leaves
// room for about twice their length, and the chunks stay in memory as long as the feed.
const CHUNK = 64;
/** Newest chunks kept apart, so that an append copies only their short list. */
const RECENT = 16;
type Chunk = readonly Message[];

/** The id prefix of a row not yet on the service. */
export const МЕСТНЫЙ_НОМЕР = 'pending-';

/** Ids are time-ordered text: compare by length, then as text. */
export function compareIds(a: string, b: string): number {
  if (a.length !== b.length) return a.length - b.length;
  return a < b ? -1 : a > b ? 1 : 0;
}

const isLocal = (message: Message): boolean => message.id.startsWith(МЕСТНЫЙ_НОМЕР);
const localRows = new WeakMap<Chunk, boolean>();
const flattened = new WeakMap<Feed, readonly Message[]>();
const joined = new WeakMap<Feed, readonly Chunk[]>();
const firstIds = new WeakMap<Chunk, string | null>();

/** The chunk's oldest confirmed id, or null when it holds local rows only. */
function firstConfirmedId(chunk: Chunk): string | null {
  let known = firstIds.get(chunk);
  if (known === undefined) {
    known = chunk.find((message) => !isLocal(message))?.id ?? null;
    firstIds.set(chunk, known);
  }
  return known;
}

const greatestIds = new WeakMap<Chunk, string | null>();
/** The chunk's greatest confirmed id, or null when it holds local rows only. */
function greatestConfirmedId(chunk: Chunk): string | null {
  let known = greatestIds.get(chunk);
  if (known === undefined) {
    known = null;
    for (const message of chunk) if (!isLocal(message) && (known === null || compareIds(message.id, known) > 0)) known = message.id;
    greatestIds.set(chunk, known);
  }
  return known;
}

/** Whether a chunk holds a row not yet on the service; chunks never change, so the answer is kept
 *  (but for an owned feed's newest chunk, whose answers are dropped when it grows). */
function holdsLocal(chunk: Chunk): boolean {
  let known = localRows.get(chunk);
  if (known === undefined) {
    known = chunk.some(isLocal);
    localRows.set(chunk, known);
  }
  return known;
}

const ascending = new WeakMap<Chunk, boolean>();

// Feeds made by an append: their newest chunk and their list of recent chunks were made for them
// alone, so an owner that no one else has seen them with may grow them in place.
const ownTails = new WeakSet<Feed>();

function forgetAnswers(chunk: Chunk): void {
  localRows.delete(chunk);
  firstIds.delete(chunk);
  greatestIds.delete(chunk);
  ascending.delete(chunk);
}
/** Whether a chunk holds confirmed rows only, in ascending id order, so a row is found by halving. */
function ascends(chunk: Chunk): boolean {
  let known = ascending.get(chunk);
  if (known === undefined) {
    known = !holdsLocal(chunk) && chunk.every((message, i) => i === 0 || compareIds(chunk[i - 1].id, message.id) < 0);
    ascending.set(chunk, known);
  }
  return known;
}

/** The row's index in an ascending chunk; -1 when it is not there. */
function indexInOrder(chunk: Chunk, id: string): number {
  let low = 0;
  let high = chunk.length - 1;
  while (low <= high) {
    const mid = (low + high) >> 1;
    const order = compareIds(chunk[mid].id, id);
    if (order === 0) return mid;
    if (order < 0) low = mid + 1;
    else high = mid - 1;
  }
  return -1;
}

function chunked(messages: readonly Message[]): Chunk[] {
  const chunks: Chunk[] = [];
  for (let at = 0; at < messages.length; at += CHUNK) chunks.push(messages.slice(at, at + CHUNK));
  return chunks;
}

export class Feed implements Iterable<Message> {
  static readonly empty = new Feed([], [], 0);

  /** The chunks are `older` followed by `recent`; only appends put chunks into `recent`. */
  private constructor(
    private readonly older: readonly Chunk[],
    private readonly recent: readonly Chunk[],
    readonly length: number,
    // The greatest confirmed id of all rows, or null for none; undefined until first asked. An id
    // past it is in no chunk, which answers most look-ups of a message held in another channel.
    private greatest?: string | null,
  ) {}

  private greatestId(): string | null {
    if (this.greatest === undefined) {
      let known: string | null = null;
      for (let c = 0; c < this.count; c += 1) {
        const id = greatestConfirmedId(this.chunkAt(c));
        if (id !== null && (known === null || compareIds(id, known) > 0)) known = id;
      }
      this.greatest = known;
    }
    return this.greatest;
  }

  static of(messages: readonly Message[]): Feed {
    return messages.length === 0 ? Feed.empty : new Feed(chunked(messages), [], messages.length);
  }

  /** Chunks as they are; empty ones are left out. */
  static ofChunks(chunks: readonly Chunk[]): Feed {
    const kept = chunks.filter((chunk) => chunk.length > 0);
    return kept.length === 0 ? Feed.empty : new Feed(kept, [], kept.reduce((sum, chunk) => sum + chunk.length, 0));
  }

  /** Every chunk, oldest first. */
  get chunks(): readonly Chunk[] {
    if (this.recent.length === 0) return this.older;
    let all = joined.get(this);
    if (!all) {
      all = this.older.concat(this.recent);
      joined.set(this, all);
    }
    return all;
  }

  private get count(): number {
    return this.older.length + this.recent.length;
  }

  private chunkAt(c: number): Chunk {
    return c < this.older.length ? this.older[c] : this.recent[c - this.older.length];
  }

  /** Chunk `c` replaced by `next`, copying only the list of chunks it belongs to. */
  private withChunk(c: number, next: readonly Chunk[], length: number): Feed {
    const kept = next.filter((chunk) => chunk.length > 0);
    if (length === 0) return Feed.empty;
    if (c < this.older.length) {
      const older = [...this.older];
      older.splice(c, 1, ...kept);
      return new Feed(older, this.recent, length);
    }
    const recent = [...this.recent];
    recent.splice(c - this.older.length, 1, ...kept);
    return new Feed(this.older, recent, length);
  }

  static from(source: Feed | readonly Message[]): Feed {
    return source instanceof Feed ? source : Feed.of(source);
  }

  *[Symbol.iterator](): Iterator<Message> {
    for (const chunk of this.chunks) yield* chunk;
  }

  /** The whole feed as one list, made once per version. */
  toArray(): readonly Message[] {
    let flat = flattened.get(this);
    if (!flat) {
      flat = this.chunks.length === 1 ? this.chunks[0] : this.chunks.flat();
      flattened.set(this, flat);
    }
    return flat;
  }

  /** Like an array's `at`: negative indexes count from the end; the nearer end is walked. */
  at(index: number): Message | undefined {
    const at = index < 0 ? this.length + index : index;
    if (at < 0 || at >= this.length) return undefined;
    if (at >= this.length / 2) {
      let fromEnd = this.length - 1 - at;
      for (let c = this.chunks.length - 1; c >= 0; c -= 1) {
        const chunk = this.chunks[c];
        if (fromEnd < chunk.length) return chunk[chunk.length - 1 - fromEnd];
        fromEnd -= chunk.length;
      }
    }
    let left = at;
    for (const chunk of this.chunks) {
      if (left < chunk.length) return chunk[left];
      left -= chunk.length;
    }
    return undefined;
  }

  find(test: (message: Message) => unknown): Message | undefined {
    for (const chunk of this.chunks) for (let i = 0; i < chunk.length; i += 1) if (test(chunk[i])) return chunk[i];
    return undefined;
  }

  findLast(test: (message: Message) => unknown): Message | undefined {
    for (let c = this.count - 1; c >= 0; c -= 1) {
      const chunk = this.chunkAt(c);
      for (let i = chunk.length - 1; i >= 0; i -= 1) if (test(chunk[i])) return chunk[i];
    }
    return undefined;
  }

  some(test: (message: Message) => unknown): boolean {
    return this.find(test) !== undefined;
  }

  /**
   * Where the row of this id sits. Confirmed rows ascend by id, so their chunk is found by halving;
   * local rows are looked for from the newest end, where they are kept.
   */
  private locate(id: string): { c: number; i: number } | null {
    if (id.startsWith(МЕСТНЫЙ_НОМЕР)) return this.locateAnywhere(id);
    const newest = this.greatestId();
    if (newest === null || compareIds(newest, id) < 0) return null;
    let low = 0;
    let high = this.count - 1;
    let at = -1;
    while (low <= high) {
      const mid = (low + high) >> 1;
      const first = firstConfirmedId(this.chunkAt(mid));
      // A chunk of local rows only says nothing about the order.
      if (first === null) return this.locateAnywhere(id);
      if (compareIds(first, id) <= 0) {
        at = mid;
        low = mid + 1;
      } else high = mid - 1;
    }
    if (at < 0) return null;
    // Past the chunk's greatest confirmed id it is in no chunk: the next one starts later still.
    const greatest = greatestConfirmedId(this.chunkAt(at));
    if (greatest !== null && compareIds(greatest, id) < 0) return null;
    return this.locateIn(at, id);
  }

  // Methods rather than closures made per look: a reaction looks in every held feed.
  private locateIn(c: number, id: string): { c: number; i: number } | null {
    const chunk = this.chunkAt(c);
    const i = ascends(chunk) ? indexInOrder(chunk, id) : chunk.findIndex((message) => message.id === id);
    return i >= 0 ? { c, i } : null;
  }

  private locateAnywhere(id: string): { c: number; i: number } | null {
    for (let c = this.count - 1; c >= 0; c -= 1) {
      const found = this.locateIn(c, id);
      if (found) return found;
    }
    return null;
  }

  get(id: string): Message | undefined {
    const at = this.locate(id);
    return at ? this.chunkAt(at.c)[at.i] : undefined;
  }

  /** The row of this id changed; the feed itself when there is none or the change keeps it. */
  replace(id: string, change: (message: Message) => Message): Feed {
    const at = this.locate(id);
    if (!at) return this;
    const chunk = this.chunkAt(at.c);
    const next = change(chunk[at.i]);
    if (next === chunk[at.i]) return this;
    const copy = chunk.slice();
    copy[at.i] = next;
    return this.withChunk(at.c, [copy], this.length);
  }

  filter(test: (message: Message) => unknown): Message[] {
    return this.toArray().filter(test);
  }

  map<T>(each: (message: Message) => T): T[] {
    return this.toArray().map(each);
  }

  /** The newest row that is on the service, looking back over local rows only. */
  lastConfirmed(): Message | undefined {
    // Most feeds end with a confirmed row: it is read straight off the newest chunk.
    const chunk = this.count > 0 ? this.chunkAt(this.count - 1) : undefined;
    const last = chunk?.[chunk.length - 1];
    if (last && !isLocal(last)) return last;
    return this.findLast((message) => !isLocal(message));
  }

  push(message: Message): Feed {
    return this.concat([message]);
  }

  /**
   * `push` into this very feed, for a caller that owns it: no one else has been given it since the
   * append that made it. A burst of messages into one feed then copies nothing per message.
   */
  pushOwned(message: Message): Feed {
    const last = this.recent[this.recent.length - 1] as Message[] | undefined;
    if (!ownTails.has(this) || !last || last.length >= CHUNK || isLocal(message)) return this.push(message);
    last.push(message);
    forgetAnswers(last);
    flattened.delete(this);
    (this as { length: number }).length += 1;
    if (this.greatest !== undefined && (this.greatest === null || compareIds(message.id, this.greatest) > 0)) this.greatest = message.id;
    return this;
  }

  concat(messages: readonly Message[]): Feed {
    if (messages.length === 0) return this;
    let older = this.older;
    const recent = [...this.recent];
    let last: Chunk = [];
    if (recent.length > 0 && recent[recent.length - 1].length < CHUNK) last = recent.pop() as Chunk;
    else if (recent.length === 0 && older.length > 0 && older[older.length - 1].length < CHUNK) {
      last = older[older.length - 1];
      older = older.slice(0, -1);
    }
    const rows = last.length === 0 ? messages : last.concat(messages);
    // Rows that fit the last chunk's room are already a fresh chunk of their own.
    if (rows !== messages && rows.length <= CHUNK) recent.push(rows);
    else for (const chunk of chunked(rows)) recent.push(chunk);
    // The greatest id carries over, so that a growing feed never walks its chunks for it.
    let greatest = this.greatest;
    if (greatest !== undefined) for (const message of messages) if (!isLocal(message) && (greatest === null || compareIds(message.id, greatest) > 0)) greatest = message.id;
    // Once in a while the full recent chunks join the older ones.
    const grown =
      recent.length > RECENT
        ? new Feed(older.concat(recent.slice(0, -1)), recent.slice(-1), this.length + messages.length, greatest)
        : new Feed(older, recent, this.length + messages.length, greatest);
    ownTails.add(grown);
    return grown;
  }

  /**
   * The messages changed one by one (the oldest `count` only, when given); chunks without a change
   * are shared, and no change at all gives this feed.
   */
  update(change: (message: Message) => Message, count = this.length): Feed {
    let chunks: Chunk[] | null = null;
    let left = count;
    for (let c = 0; c < this.chunks.length && left > 0; c += 1) {
      const chunk = this.chunks[c];
      let copy: Message[] | null = null;
      for (let i = 0; i < chunk.length && left > 0; i += 1, left -= 1) {
        const next = change(chunk[i]);
        if (next === chunk[i]) continue;
        copy ??= [...chunk];
        copy[i] = next;
      }
      if (!copy) continue;
      chunks ??= [...this.chunks];
      chunks[c] = copy;
    }
    return chunks ? new Feed(chunks, [], this.length) : this;
  }

  /** Only the messages that pass; chunks that keep everything are shared. */
  keep(test: (message: Message) => unknown): Feed {
    let chunks: Chunk[] | null = null;
    this.chunks.forEach((chunk, c) => {
      const kept = chunk.filter(test);
      if (kept.length === chunk.length) return;
      chunks ??= [...this.chunks];
      chunks[c] = kept;
    });
    return chunks ? Feed.ofChunks(chunks) : this;
  }

  /** Without the row of this id, searched from the newest end where local rows and echoes sit. */
  without(id: string | null): Feed {
    if (id === null) return this;
    for (let c = this.count - 1; c >= 0; c -= 1) {
      const chunk = this.chunkAt(c);
      const at = chunk.findIndex((message) => message.id === id);
      if (at >= 0) return this.withChunk(c, [chunk.slice(0, at).concat(chunk.slice(at + 1))], this.length - 1);
    }
    return this;
  }

  /** `message` placed before the row at `index` counted from the end (0: last). */
  insertFromEnd(fromEnd: number, message: Message): Feed {
    if (fromEnd <= 0) return this.push(message);
    let left = fromEnd;
    for (let c = this.count - 1; c >= 0; c -= 1) {
      const chunk = this.chunkAt(c);
      if (left > chunk.length) {
        left -= chunk.length;
        continue;
      }
      const at = chunk.length - left;
      return this.withChunk(c, chunked(chunk.slice(0, at).concat([message], chunk.slice(at))), this.length + 1);
    }
    return this.prepend([message]);
  }

  prepend(messages: readonly Message[]): Feed {
    if (messages.length === 0) return this;
    return new Feed(chunked(messages).concat(this.older), this.recent, this.length + messages.length);
  }

  /** The newest `max` messages. */
  keepLast(max: number): Feed {
    if (this.length <= max) return this;
    let drop = this.length - max;
    let c = 0;
    while (drop >= this.chunkAt(c).length) drop -= this.chunkAt(c++).length;
    // The older and recent lists stay apart: a capped feed that grows by one message each time would
    // otherwise join them and copy the older list again at every append.
    const inOlder = c < this.older.length;
    const older = inOlder ? this.older.slice(c) : [];
    const recent = inOlder ? this.recent : this.recent.slice(c - this.older.length);
    const first = inOlder ? older : (recent as Chunk[]);
    if (drop > 0) first[0] = first[0].slice(drop);
    return new Feed(older, recent, max);
  }

  /**
   * Splits the feed where a change can begin: the oldest chunks without local rows whose every
   * message passes `before` stay shared as `head`; the messages after them come as a list.
   */
  splitBefore(before: (message: Message) => boolean): { head: Feed; rest: Message[] } {
    let count = 0;
    let length = 0;
    for (const chunk of this.chunks) {
      if (holdsLocal(chunk) || !before(chunk[chunk.length - 1])) break;
      count += 1;
      length += chunk.length;
    }
    if (count === 0) return { head: Feed.empty, rest: [...this.toArray()] };
    return { head: new Feed(this.chunks.slice(0, count), [], length), rest: this.chunks.slice(count).flat() };
  }

  /** The chunks from the newest back, with whether each holds a local row. */
  *chunksBackwards(): Generator<{ chunk: Chunk; local: boolean }> {
    for (let c = this.chunks.length - 1; c >= 0; c -= 1) yield { chunk: this.chunks[c], local: holdsLocal(this.chunks[c]) };
  }
}
