// Tests of the call journal start from an empty database in the in-memory IndexedDB.
import { resetJournal } from './botJournal';

export async function freshJournal(): Promise<void> {
  await resetJournal();
  await new Promise((resolve) => {
    indexedDB.deleteDatabase('quoval-bot-intents-v1').onsuccess = resolve;
  });
}
