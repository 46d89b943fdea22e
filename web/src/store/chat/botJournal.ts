// The bot command journal: every command invocation the person started, kept in the browser's
// database so a reload or a lost answer never leads to a silent second call. All tabs share it;
// a reset or an upgrade in one tab invalidates the others' running operations.
import { createSessionEpoch } from '../core/sessionEpoch';

const DB = 'quoval-bot-intents-v1';
const STORE = 'intents';
const INDEX = 'account';
const LIMIT_MS = 3000;
const PER_ACCOUNT = 30;
const TOTAL = 200;

export type IntentState = 'unknown' | 'accepted' | 'replied' | 'closed' | 'refused';
export interface BotIntent {
  accountId: string;
  guildId: string;
  channelId: string;
  applicationId: string;
  installationId: string;
  key: string;
  context?: { tokenVersion: number; installationVersion: number };
  label: string;
  createdAt: number;
  state: IntentState;
  receiptId?: string;
}

export type JournalErrorCode = 'bot_context_changed' | 'bot_journal_unavailable' | 'bot_journal_full';
export class BotJournalError extends Error {
  constructor(readonly code: JournalErrorCode) {
    super(code);
    this.name = 'BotJournalError';
  }
}

const ACCOUNT = /^(?:\d{17}|u[a-z0-9]{16,40})$/;
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/;
const STATES: readonly IntentState[] = ['unknown', 'accepted', 'replied', 'closed', 'refused'];
const FINAL: readonly IntentState[] = ['replied', 'closed', 'refused'];
const int31 = (value: unknown) => Number.isInteger(value) && (value as number) >= 1 && (value as number) <= 2_147_483_647;
const text = (value: unknown, max: number) => typeof value === 'string' && value.length >= 1 && value.length <= max;

export function intentValid(value: unknown): value is BotIntent {
  if (value === null || typeof value !== 'object') return false;
  const entry = value as Record<string, unknown>;
  const context = entry.context as Record<string, unknown> | undefined;
  return (
    typeof entry.accountId === 'string' &&
    ACCOUNT.test(entry.accountId) &&
    text(entry.guildId, 64) &&
    text(entry.channelId, 64) &&
    [entry.applicationId, entry.installationId, entry.key].every((id) => typeof id === 'string' && UUID.test(id)) &&
    (context === undefined ||
      (context !== null && typeof context === 'object' && Object.keys(context).length === 2 && int31(context.tokenVersion) && int31(context.installationVersion))) &&
    text(entry.label, 100) &&
    Number.isSafeInteger(entry.createdAt) &&
    (entry.createdAt as number) >= 0 &&
    (entry.createdAt as number) <= 8_640_000_000_000_000 &&
    STATES.includes(entry.state as IntentState) &&
    (entry.receiptId === undefined || (typeof entry.receiptId === 'string' && UUID.test(entry.receiptId)))
  );
}

const epoch = createSessionEpoch();
const listeners = new Set<() => void>();
const running = new Set<IDBTransaction>();
// One connection serves every operation of a session: opening per operation cost a call a third
// of its journal time. It goes at a reset, a version change or when the browser closes it.
interface Connection {
  db: Promise<IDBDatabase>;
  open: IDBDatabase | null;
}
let connection: Connection | null = null;

/** A check that the journal was not reset since; every operation takes one. */
export const captureJournalEpoch = (): (() => boolean) => epoch.capture();
export function onJournalReset(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

function bump(): void {
  epoch.advance();
  for (const transaction of running) {
    try {
      transaction.abort();
    } catch {
      // Already finished.
    }
  }
  running.clear();
  connection?.open?.close();
  connection = null;
  for (const listener of [...listeners]) {
    try {
      listener();
    } catch {
      // One listener's failure does not stop the others.
    }
  }
}

function openJournal(at: () => boolean): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    if (typeof indexedDB === 'undefined') return reject(new BotJournalError('bot_journal_unavailable'));
    let settled = false;
    const fail = (code: JournalErrorCode) => {
      if (settled) return;
      settled = true;
      reject(new BotJournalError(code));
    };
    const timer = setTimeout(() => fail('bot_journal_unavailable'), LIMIT_MS);
    const request = indexedDB.open(DB, 1);
    request.onupgradeneeded = () => {
      if (!at()) {
        request.transaction?.abort();
        return;
      }
      const store = request.result.createObjectStore(STORE, { keyPath: 'key' });
      store.createIndex(INDEX, 'accountId');
    };
    request.onblocked = () => fail('bot_journal_unavailable');
    request.onerror = () => fail(!at() ? 'bot_context_changed' : 'bot_journal_unavailable');
    request.onsuccess = () => {
      clearTimeout(timer);
      const db = request.result;
      if (settled || !at()) {
        db.close();
        fail('bot_context_changed');
        return;
      }
      settled = true;
      db.onversionchange = () => bump();
      resolve(db);
    };
  });
}

/** The session's connection, opened on first use; a failed open is not kept. */
function connect(at: () => boolean): Promise<IDBDatabase> {
  if (connection) return connection.db;
  const held: Connection = { db: openJournal(at), open: null };
  connection = held;
  held.db.then(
    (db) => {
      if (connection !== held) return db.close();
      held.open = db;
      db.onclose = () => {
        if (connection === held) connection = null;
      };
    },
    () => {
      if (connection === held) connection = null;
    },
  );
  return held.db;
}

function transactionOn(db: IDBDatabase, mode: IDBTransactionMode): IDBTransaction {
  try {
    return db.transaction(STORE, mode, mode === 'readwrite' ? { durability: 'strict' } : undefined);
  } catch {
    // Closed under us: the next operation opens afresh.
    if (connection?.open === db) connection = null;
    throw new BotJournalError('bot_journal_unavailable');
  }
}

/** One operation: one transaction under its own limit on the session's connection; the result only if all held. */
async function operate<T>(at: () => boolean, mode: IDBTransactionMode, work: (store: IDBObjectStore, abort: (code: JournalErrorCode) => void) => Promise<T>): Promise<T> {
  if (!at()) throw new BotJournalError('bot_context_changed');
  const db = await connect(at);
  if (!at()) throw new BotJournalError('bot_context_changed');
  const transaction = transactionOn(db, mode);
  running.add(transaction);
  let failure: JournalErrorCode | null = null;
  const abort = (code: JournalErrorCode) => {
    failure ??= code;
    try {
      transaction.abort();
    } catch {
      // Already aborted.
    }
  };
  const timer = setTimeout(() => abort('bot_journal_unavailable'), LIMIT_MS);
  const done = new Promise<void>((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onabort = transaction.onerror = () => reject(new BotJournalError(failure ?? (!at() ? 'bot_context_changed' : 'bot_journal_unavailable')));
  });
  let result: T;
  try {
    result = await work(transaction.objectStore(STORE), abort);
  } catch (error) {
    abort(error instanceof BotJournalError ? error.code : 'bot_journal_unavailable');
    await done.catch(() => undefined);
    throw new BotJournalError(failure ?? 'bot_journal_unavailable');
  }
  await done.finally(() => {
    clearTimeout(timer);
    running.delete(transaction);
  });
  if (!at()) throw new BotJournalError('bot_context_changed');
  return result;
}

const ask = <T>(request: IDBRequest<T>): Promise<T> =>
  new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(new BotJournalError('bot_journal_unavailable'));
  });

export function listIntents(accountId: string, at = epoch.capture()): Promise<BotIntent[]> {
  return operate(at, 'readonly', async (store, abort) => {
    const entries = await ask(store.index(INDEX).getAll(accountId, PER_ACCOUNT + 1));
    if (entries.length > PER_ACCOUNT) {
      abort('bot_journal_full');
      throw new BotJournalError('bot_journal_full');
    }
    if (!entries.every((entry) => intentValid(entry) && entry.accountId === accountId)) throw new BotJournalError('bot_journal_unavailable');
    return (entries as BotIntent[]).sort((a, b) => b.createdAt - a.createdAt);
  });
}

export function addIntent(entry: BotIntent, at: () => boolean): Promise<void> {
  if (!intentValid(entry) || !entry.context) return Promise.reject(new BotJournalError('bot_journal_unavailable'));
  return operate(at, 'readwrite', async (store) => {
    // Asked together, in one round to the database: the counts run before the add, and a full
    // journal aborts the transaction, which takes the add back.
    const counts = Promise.all([ask(store.count()), ask(store.index(INDEX).count(entry.accountId))]);
    const added = ask(store.add(entry));
    added.catch(() => undefined);
    const [all, mine] = await counts;
    if (all >= TOTAL || mine >= PER_ACCOUNT) throw new BotJournalError('bot_journal_full');
    await added;
  });
}

export function setIntentState(accountId: string, key: string, state: IntentState, receiptId: string | undefined, at: () => boolean): Promise<BotIntent> {
  return operate(at, 'readwrite', async (store) => {
    const entry = (await ask(store.get(key))) as BotIntent | undefined;
    if (!entry) throw new BotJournalError('bot_journal_unavailable');
    if (entry.accountId !== accountId) throw new BotJournalError('bot_context_changed');
    const next: BotIntent = { ...entry, state, ...(receiptId ? { receiptId } : {}) };
    if (!intentValid(next)) throw new BotJournalError('bot_journal_unavailable');
    await ask(store.put(next));
    return next;
  });
}

export function removeIntent(accountId: string, key: string, at: () => boolean): Promise<void> {
  return operate(at, 'readwrite', async (store) => {
    const entry = (await ask(store.get(key))) as BotIntent | undefined;
    if (!entry || entry.accountId !== accountId || !FINAL.includes(entry.state)) throw new BotJournalError('bot_journal_unavailable');
    await ask(store.delete(key));
  });
}

/** Sign-out: moves the epoch and aborts and closes everything, then forgets the finished calls.
 * A call still unknown or accepted keeps its record, so after the next sign-in it is checked by
 * its receipt instead of being sent again under a new key. */
export async function resetJournal(): Promise<boolean> {
  bump();
  if (typeof indexedDB === 'undefined') return true;
  try {
    await operate(epoch.capture(), 'readwrite', async (store) => {
      const entries = (await ask(store.getAll())) as unknown[];
      for (const entry of entries) {
        if (!intentValid(entry)) await ask(store.delete((entry as { key?: IDBValidKey } | null)?.key ?? ''));
        else if (FINAL.includes(entry.state)) await ask(store.delete(entry.key));
      }
    });
    return true;
  } catch {
    return false;
  }
}
