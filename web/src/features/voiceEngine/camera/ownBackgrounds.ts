// The user's own background pictures, kept on this device in IndexedDB: at most six per account,
// each a WebP of at most 300 KiB. Other tabs hear of every change.
import { missingPicture } from './backgroundTexts';

export const DB_NAME = 'quoval-cam-bg';
const STORE = 'backgrounds';
const CHANNEL = 'quoval-cam-bg';
export const MAX_OWN = 6;
export const MAX_BLOB_BYTES = 300 * 1024;

export const NOT_WEBP = 'Фон должен быть WebP до 300 КБ.';
export const SIX_ALREADY = 'Уже есть 6 своих фонов. Удалите один, чтобы добавить новый.';
const SAVE_FAILED = 'Не удалось сохранить фон на устройстве.';
const DELETE_FAILED = 'Не удалось удалить фон.';
const READ_FAILED = 'Не удалось прочитать фоны';
const UNAVAILABLE = 'Хранилище фонов недоступно';
const BLOCKED = 'Закройте другую вкладку с настройками фонов и повторите';

export interface OwnBackground {
  id: string;
  blob: Blob;
  createdAt: number;
  ownerId: string;
}

/** A failure of the store with the user's text. */
export class OwnBackgroundError extends Error {
  constructor(text: string) {
    super(text);
    this.name = 'OwnBackgroundError';
  }
}

const listeners = new Set<() => void>();
let channel: BroadcastChannel | null = null;

function changed(): void {
  for (const listener of listeners) listener();
  channel?.postMessage('changed');
}

/** Told whenever the list changes here or in another tab; the returned call stops it. */
export function subscribeOwnBackgrounds(listener: () => void): () => void {
  if (!channel && typeof BroadcastChannel !== 'undefined') {
    channel = new BroadcastChannel(CHANNEL);
    channel.onmessage = () => listeners.forEach((one) => one());
  }
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
    if (listeners.size === 0) {
      channel?.close();
      channel = null;
    }
  };
}

function open(): Promise<IDBDatabase> {
  return new Promise((done, fail) => {
    let request: IDBOpenDBRequest;
    try {
      request = indexedDB.open(DB_NAME, 1);
    } catch {
      fail(new OwnBackgroundError(UNAVAILABLE));
      return;
    }
    request.onupgradeneeded = () => request.result.createObjectStore(STORE, { keyPath: 'id' });
    request.onblocked = () => fail(new OwnBackgroundError(BLOCKED));
    request.onerror = () => fail(new OwnBackgroundError(UNAVAILABLE));
    request.onsuccess = () => done(request.result);
  });
}

/** One transaction over the store; its result once it committed, else the failure's text. */
async function within<T>(mode: IDBTransactionMode, failure: string, work: (store: IDBObjectStore, done: (value: T) => void, refuse: (error: Error) => void) => void): Promise<T> {
  const db = await open();
  try {
    return await new Promise<T>((done, fail) => {
      let result: T;
      let refused: Error | null = null;
      const transaction = db.transaction(STORE, mode);
      transaction.oncomplete = () => (refused ? fail(refused) : done(result));
      transaction.onabort = () => fail(refused ?? new OwnBackgroundError(failure));
      transaction.onerror = () => fail(refused ?? new OwnBackgroundError(failure));
      work(
        transaction.objectStore(STORE),
        (value) => (result = value),
        (error) => {
          refused = error;
          transaction.abort();
        },
      );
    });
  } finally {
    db.close();
  }
}

const all = (store: IDBObjectStore, then: (records: OwnBackground[]) => void) => {
  const request = store.getAll();
  request.onsuccess = () => then(request.result as OwnBackground[]);
};

/** The account's own backgrounds, oldest first. */
export function listOwnBackgrounds(ownerId: string): Promise<OwnBackground[]> {
  return within('readonly', READ_FAILED, (store, done) => all(store, (records) => done(records.filter((record) => record.ownerId === ownerId).sort((a, b) => a.createdAt - b.createdAt))));
}

/** One own background of the account; a missing one fails with CameraBackgroundMissing. */
export async function readOwnBackground(ownerId: string, id: string): Promise<OwnBackground> {
  const found = (await listOwnBackgrounds(ownerId)).find((record) => record.id === id);
  if (!found) throw missingPicture();
  return found;
}

/** Stores a prepared picture, under `id` when it is put back; counting and storing are one transaction. */
export async function saveOwnBackground(ownerId: string, blob: Blob, id: string = crypto.randomUUID(), now = Date.now()): Promise<OwnBackground> {
  if (blob.type !== 'image/webp' || blob.size > MAX_BLOB_BYTES || blob.size === 0) throw new OwnBackgroundError(NOT_WEBP);
  const record: OwnBackground = { id, blob, createdAt: now, ownerId };
  const saved = await within<OwnBackground>('readwrite', SAVE_FAILED, (store, done, refuse) =>
    all(store, (records) => {
      if (records.some((one) => one.id === id && one.ownerId !== ownerId)) return refuse(missingPicture());
      if (records.filter((one) => one.ownerId === ownerId && one.id !== id).length >= MAX_OWN) return refuse(new OwnBackgroundError(SIX_ALREADY));
      store.put(record);
      done(record);
    }),
  );
  changed();
  return saved;
}

export async function deleteOwnBackground(ownerId: string, id: string): Promise<void> {
  await within<void>('readwrite', DELETE_FAILED, (store, done) => {
    const request = store.get(id);
    request.onsuccess = () => {
      if ((request.result as OwnBackground | undefined)?.ownerId === ownerId) store.delete(id);
      done(undefined);
    };
  });
  changed();
}
