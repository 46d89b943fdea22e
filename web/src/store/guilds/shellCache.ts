// The guild rail cached in IndexedDB ("quoval-shell"), so the rail shows at once on the next start.
const DB = 'quoval-shell';
const STORE = 'shell';
const SCHEMA = 2;
const VALID_MS = 1_209_600_000;
const WRITE_GAP_MS = 10_000;

export interface ShellGuild {
  id: string;
  name: string;
  icon: string | null;
  banner?: string | null;
}

let lastWrite = -Infinity;

function available(): boolean {
  return typeof indexedDB !== 'undefined';
}

function open(): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(DB, 1);
    request.onupgradeneeded = () => {
      if (!request.result.objectStoreNames.contains(STORE)) request.result.createObjectStore(STORE);
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
    request.onblocked = () => reject(new Error('blocked'));
  });
}

function run<T>(mode: IDBTransactionMode, work: (store: IDBObjectStore) => IDBRequest<T>): Promise<T> {
  return open().then(
    (db) =>
      new Promise<T>((resolve, reject) => {
        const transaction = db.transaction(STORE, mode);
        const request = work(transaction.objectStore(STORE));
        transaction.oncomplete = () => {
          db.close();
          resolve(request.result);
        };
        transaction.onerror = transaction.onabort = () => {
          db.close();
          reject(transaction.error);
        };
      }),
  );
}

export async function readShellCache(userId: string, now = Date.now()): Promise<ShellGuild[] | null> {
  if (!available()) return null;
  try {
    const record = (await run('readonly', (store) => store.get(userId))) as
      | { schema?: unknown; userId?: unknown; savedAt?: unknown; guilds?: unknown }
      | undefined;
    if (!record || record.schema !== SCHEMA || record.userId !== userId || typeof record.savedAt !== 'number') return null;
    if (record.savedAt > now || now - record.savedAt > VALID_MS || !Array.isArray(record.guilds)) return null;
    return record.guilds.filter(
      (guild): guild is ShellGuild => guild && typeof guild.id === 'string' && typeof guild.name === 'string' && (guild.icon === null || typeof guild.icon === 'string'),
    );
  } catch {
    return null;
  }
}

export async function writeShellCache(userId: string, guilds: readonly ShellGuild[], now = Date.now()): Promise<void> {
  if (!available()) return;
  const record = {
    schema: SCHEMA,
    userId,
    savedAt: now,
    guilds: guilds.map((guild) => ({ id: guild.id, name: guild.name, icon: guild.icon ?? null, ...(guild.banner ? { banner: guild.banner } : {}) })),
  };
  try {
    await run('readwrite', (store) => store.put(record, userId));
  } catch {
    // A cache write that fails only costs the next start its instant rail.
  }
}

let waiting: { userId: string; guilds: readonly ShellGuild[] } | null = null;
let waitTimer: ReturnType<typeof setTimeout> | null = null;

/** Guild list loads write at most every 10 s; the latest list waits for the gap instead of being lost. */
export function saveRailSoon(userId: string, guilds: readonly ShellGuild[]): void {
  waiting = { userId, guilds };
  if (waitTimer !== null) return;
  const wait = Math.max(0, lastWrite + WRITE_GAP_MS - Date.now());
  waitTimer = setTimeout(() => {
    waitTimer = null;
    const next = waiting;
    waiting = null;
    if (!next) return;
    lastWrite = Date.now();
    void writeShellCache(next.userId, next.guilds, lastWrite);
  }, wait);
}

export function deleteShellCache(): Promise<void> {
  lastWrite = -Infinity;
  waiting = null;
  if (waitTimer !== null) clearTimeout(waitTimer);
  waitTimer = null;
  if (!available()) return Promise.resolve();
  return new Promise((resolve) => {
    const request = indexedDB.deleteDatabase(DB);
    request.onsuccess = request.onerror = request.onblocked = () => resolve();
  });
}
